#pragma once

#include "core/net/HttpTransport.h"

#include <cstdint>
#include <string>

namespace hvx {

// The monitor's blocking HTTP client: fetches a URL and hands back the whole body as one
// zero-terminated text. A zero byte in the body ends the text; an error status is a body like
// any other; a failed request returns null and keeps the previous response.
class CHttpClient {
public:
    static constexpr const char* kAgent = "Halvex 5 Agent";
    static constexpr std::uint32_t kNoUrl = 0xFFFFFFFFu;

    explicit CHttpClient(HttpTransport& transport);
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // GET (post false, data ignored) or POST of `data` (length -1: up to its first zero byte).
    // Returns the body, valid until the next successful Fetch or the object's end; null when
    // the request failed (then LastError() tells why).
    const char* Fetch(const char* url, bool post = false, const char* data = nullptr,
                      long length = -1);

    // Transport error code of the last failed request; kNoUrl after a call without URL.
    std::uint32_t LastError() const { return m_dwLastError; }
    const std::string& LastErrorText() const { return m_strLastErrorText; }

private:
    bool HttpGet(const char* url);
    bool HttpPost(const char* url, const char* data, long length);
    bool Open(const HttpRequest& request);

    HttpTransport& m_transport;
    std::string m_strResponse; // body of the last successful request
    bool m_bHasResponse = false;
    std::string m_strIncoming;   // body of the request under way
    bool m_bIncomingCut = false; // a zero byte was seen: the rest of the body is dropped
    std::uint32_t m_dwLastError = 0;
    std::string m_strLastErrorText;
};

} // namespace hvx
