#include "core/net/CHttpClient.h"

#include <cstring>
#include <utility>

namespace hvx {

CHttpClient::CHttpClient(HttpTransport& transport) : m_transport(transport) {}

const char* CHttpClient::Fetch(const char* url, bool post, const char* data, long length) {
    if (url == nullptr) {
        m_dwLastError = kNoUrl;
        m_strLastErrorText = "no URL";
        return nullptr;
    }
    return Deliver(post ? HttpPost(url, data, length) : HttpGet(url));
}

const char* CHttpClient::FetchDocument(const char* url) {
    if (url == nullptr) {
        m_dwLastError = kNoUrl;
        m_strLastErrorText = "no URL";
        return nullptr;
    }
    return Deliver(HttpGet(url, true));
}

const char* CHttpClient::Deliver(bool opened) {
    if (!opened)
        return nullptr; // the previous response stays as it was
    m_strResponse.swap(m_strIncoming);
    m_strIncoming.clear();
    m_strIncoming.shrink_to_fit();
    m_bHasResponse = true;
    return m_strResponse.c_str();
}

bool CHttpClient::HttpGet(const char* url, bool failOnHttpError) {
    HttpRequest request;
    request.url = url;
    request.userAgent = kAgent;
    request.failOnHttpError = failOnHttpError;
    return Open(std::move(request));
}

bool CHttpClient::HttpPost(const char* url, const char* data, long length) {
    HttpRequest request;
    request.url = url;
    request.userAgent = kAgent;
    request.post = true;
    request.contentType = "application/x-www-form-urlencoded";
    if (data != nullptr) {
        const std::size_t n = length < 0 ? std::strlen(data) : static_cast<std::size_t>(length);
        request.body.assign(data, n);
    }
    return Open(std::move(request));
}

bool CHttpClient::Open(HttpRequest request) {
    m_strIncoming.clear();
    m_bIncomingCut = false;
    m_nIncomingBytes = 0;
    m_bIncomingTooLarge = false;
    request.maxBodyBytes = kMaxReplyBytes;
    const bool failOnHttpError = request.failOnHttpError;
    // Appending at the end of what is kept so far: linear in the body size. The text ends at
    // the first zero byte; whatever follows it is read and dropped, but still counts towards
    // the size limit.
    const HttpOutcome outcome = m_transport.Perform(request, [this](std::string_view chunk) {
        m_nIncomingBytes += chunk.size();
        if (m_nIncomingBytes > kMaxReplyBytes) {
            m_bIncomingTooLarge = true;
            return false;
        }
        if (m_bIncomingCut)
            return true;
        const std::size_t nul = chunk.find('\0');
        if (nul != std::string_view::npos) {
            m_strIncoming.append(chunk.substr(0, nul));
            m_bIncomingCut = true;
        } else {
            m_strIncoming.append(chunk);
        }
        return true;
    });
    if (m_bIncomingTooLarge || outcome.tooLarge) {
        m_dwLastError = kReplyTooLarge;
        m_strLastErrorText = kReplyTooLargeText;
        m_strIncoming.clear();
        m_strIncoming.shrink_to_fit();
        return false;
    }
    if (failOnHttpError && outcome.status >= 400) {
        // Whatever the transport made of it, an error page is no answer.
        m_dwLastError = outcome.error != 0 ? outcome.error : kHttpErrorStatus;
        m_strLastErrorText = "HTTP status " + std::to_string(outcome.status);
        m_strIncoming.clear();
        return false;
    }
    if (!outcome.opened) {
        m_dwLastError = outcome.error != 0 ? outcome.error : kNoUrl;
        m_strLastErrorText = outcome.errorText;
        m_strIncoming.clear();
        return false;
    }
    if (outcome.error != 0) {
        // A read that fails part-way keeps what arrived; the error is still on record.
        m_dwLastError = outcome.error;
        m_strLastErrorText = outcome.errorText;
    }
    return true;
}

} // namespace hvx
