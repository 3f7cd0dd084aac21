#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hvx {

// One HTTP request as the Internet clients need it.
struct HttpRequest {
    std::string url;
    std::string userAgent;
    bool post = false;
    std::string body;        // sent unchanged with a POST
    std::string contentType; // of the POST body
    // true: an HTTP error status (>= 400) fails the request instead of delivering its page.
    bool failOnHttpError = false;
    // Largest body the caller will take, 0 for no limit. A transport that learns a larger
    // size before the body arrives (Content-Length) fails the request at once and sets
    // HttpOutcome::tooLarge; the caller's sink still enforces the limit on what arrives.
    std::uint64_t maxBodyBytes = 0;
};

// What became of a request. `opened` is true once a response arrived (the status line was
// read); a request that fails after that has delivered part of its body.
struct HttpOutcome {
    bool opened = false;
    std::uint32_t error = 0; // 0: the body was read to its end (or the sink stopped it)
    long status = 0;         // HTTP status of the final response, 0 when none arrived
    std::string errorText;   // readable cause when error != 0
    bool tooLarge = false;   // the announced body exceeded HttpRequest::maxBodyBytes
};

// The transport under the HTTP clients (libcurl in the program, the same in tests against
// a local server). Follows redirects, sends no cache-control headers, times out.
class HttpTransport {
public:
    // Receives the body chunk by chunk; returning false stops the transfer without an error.
    using DataSink = std::function<bool(std::string_view chunk)>;

    virtual ~HttpTransport() = default;
    virtual HttpOutcome Perform(const HttpRequest& request, const DataSink& sink) = 0;
};

} // namespace hvx
