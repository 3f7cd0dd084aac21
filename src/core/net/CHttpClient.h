#pragma once

#include "core/net/HttpTransport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace hvx {

// The monitor's blocking HTTP client: fetches a URL and hands back the whole body as one
// zero-terminated text. A zero byte in the body ends the text; an error status is a body like
// any other; a failed request returns null and keeps the previous response.
// A reply longer than kMaxReplyBytes is not taken: reading stops there and the request fails
// with kReplyTooLarge, so a server that never stops sending cannot exhaust the memory.
class CHttpClient {
public:
    static constexpr const char* kAgent = "Halvex 5 Agent";
    static constexpr std::uint32_t kNoUrl = 0xFFFFFFFFu;
    static constexpr std::uint32_t kReplyTooLarge = 0xFFFFFFFEu;
    // Far above any real reply (release file, dynamic-DNS answers: a few hundred bytes).
    static constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
    static constexpr std::uint32_t kHttpErrorStatus = 0xFFFFFFFDu;
    static constexpr const char* kReplyTooLargeText =
        "the reply is larger than 1 MB (1048576 bytes); it was not used";

    explicit CHttpClient(HttpTransport& transport);
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // GET (post false, data ignored) or POST of `data` (length -1: up to its first zero byte).
    // Returns the body, valid until the next successful Fetch or the object's end; null when
    // the request failed (then LastError() tells why).
    const char* Fetch(const char* url, bool post = false, const char* data = nullptr,
                      long length = -1);

    // GET of a document whose error page must not pass for it (the release file): an HTTP
    // error status (400 and above) fails the request as a transport error does, with the
    // status in LastErrorText().
    const char* FetchDocument(const char* url);

    // Transport error code of the last failed request; kNoUrl after a call without URL.
    std::uint32_t LastError() const { return m_dwLastError; }
    const std::string& LastErrorText() const { return m_strLastErrorText; }

private:
    bool HttpGet(const char* url, bool failOnHttpError = false);
    const char* Deliver(bool opened);
    bool HttpPost(const char* url, const char* data, long length);
    bool Open(HttpRequest request);

    HttpTransport& m_transport;
    std::string m_strResponse; // body of the last successful request
    bool m_bHasResponse = false;
    std::string m_strIncoming;        // body of the request under way
    bool m_bIncomingCut = false;      // a zero byte was seen: the rest of the body is dropped
    std::size_t m_nIncomingBytes = 0; // bytes of the body under way, dropped ones included
    bool m_bIncomingTooLarge = false;
    std::uint32_t m_dwLastError = 0;
    std::string m_strLastErrorText;
};

} // namespace hvx
