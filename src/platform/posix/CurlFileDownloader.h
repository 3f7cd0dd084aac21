#pragma once

#include "core/updater/FileDownloader.h"

namespace hvx {

// FileDownloader on libcurl: follows redirects, treats an HTTP error status as a failure and
// reports progress through libcurl's transfer-info callback. A connection that cannot be made
// within `connectTimeoutMs` fails, and so does a transfer whose speed stays below
// `minBytesPerSecond` for `lowSpeedTimeS` seconds (a server that trickles or stalls). The size
// is capped by the caller's `maxBytes`: a larger Content-Length fails before the body, and a
// body without one (or longer than it said) fails at the first byte beyond the cap. There is
// no limit on the whole time, so large files on slow lines still arrive; a disk that fills up
// ends the download with the system's reason. Whatever the failure, the partial file is
// removed. libcurl is opened at the first download (CurlLibrary::Shared(), unless
// another library is given); when it cannot be opened, the download fails with the reason.
class CurlLibrary;

class CurlFileDownloader : public FileDownloader {
public:
    static constexpr const char* kAgent = "Halvex 5 Updater";
    static constexpr long kDefaultConnectTimeoutMs = 15000;
    static constexpr long kDefaultLowSpeedTimeS = 60;
    static constexpr long kDefaultMinBytesPerSecond = 1024;

    explicit CurlFileDownloader(long connectTimeoutMs = kDefaultConnectTimeoutMs,
                                long lowSpeedTimeS = kDefaultLowSpeedTimeS,
                                long minBytesPerSecond = kDefaultMinBytesPerSecond,
                                const CurlLibrary* library = nullptr);

    DownloadResult Download(const std::string& url, const std::string& filePath,
                            std::uint64_t maxBytes, const Progress& progress,
                            const std::atomic<bool>& cancel) override;

private:
    long m_connectTimeoutMs;
    long m_lowSpeedTimeS;
    long m_minBytesPerSecond;
    const CurlLibrary* m_library;
};

} // namespace hvx
