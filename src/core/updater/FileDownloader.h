#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace hvx {

struct DownloadResult {
    std::uint32_t code = 0; // 0: the whole file was written
    std::string text;       // readable cause when code != 0 (may be empty)
    bool cancelled = false;
    bool tooLarge = false; // the file was (or was announced) larger than the cap
};

// Downloads a URL into a file (created or emptied), reporting progress as it goes.
// An HTTP error status is a failure, and so is a file larger than `maxBytes`: the transfer
// stops as soon as the server announces or sends more, and the partial file is removed.
// Blocking; runs on the updater's worker thread.
class FileDownloader {
public:
    // done and total in bytes; total 0 while it is not known.
    using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

    virtual ~FileDownloader() = default;
    virtual DownloadResult Download(const std::string& url, const std::string& filePath,
                                    std::uint64_t maxBytes, const Progress& progress,
                                    const std::atomic<bool>& cancel) = 0;
};

} // namespace hvx
