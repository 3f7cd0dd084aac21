#pragma once

#include "core/net/HttpTransport.h"

#include <memory>

namespace hvx {

class CurlLibrary;

// HttpTransport on one libcurl easy handle, made at the first request and kept for the
// object's life so that connections are reused. Blocking; use one object per thread.
// libcurl itself is opened at the first request too (CurlLibrary::Shared(), unless another
// library is given); when it cannot be opened, every request fails with the reason.
class CurlHttpTransport : public HttpTransport {
public:
    // Default limits: 10 s to connect, 30 s for a whole request, so a dead or stalled server
    // cannot hold the caller for ever.
    static constexpr long kDefaultConnectTimeoutMs = 10000;
    static constexpr long kDefaultTotalTimeoutMs = 30000;

    explicit CurlHttpTransport(long connectTimeoutMs = kDefaultConnectTimeoutMs,
                               long totalTimeoutMs = kDefaultTotalTimeoutMs,
                               const CurlLibrary* library = nullptr);
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    HttpOutcome Perform(const HttpRequest& request, const DataSink& sink) override;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    const CurlLibrary* m_library;
    long m_connectTimeoutMs;
    long m_totalTimeoutMs;
};

} // namespace hvx
