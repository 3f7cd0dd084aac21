#pragma once

#include "core/updater/FileDownloader.h"

namespace hvx {

// FileDownloader on libcurl: follows redirects, treats an HTTP error status as a failure and
// reports progress through libcurl's transfer-info callback. A connection that cannot be made
// within `connectTimeoutMs`, or a transfer that moves no byte for `stallTimeoutS`, fails;
// there is no limit on the whole time, so large files on slow lines still arrive.
class CurlFileDownloader : public FileDownloader {
public:
    static constexpr const char* kAgent = "Halvex 5 Updater";

    explicit CurlFileDownloader(long connectTimeoutMs = 15000, long stallTimeoutS = 60);

    DownloadResult Download(const std::string& url, const std::string& filePath,
                            const Progress& progress, const std::atomic<bool>& cancel) override;

private:
    long m_connectTimeoutMs;
    long m_stallTimeoutS;
};

} // namespace hvx
