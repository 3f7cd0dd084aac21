/*
 * Downloads one URL to a file with libcurl, capping its size, reporting progress and honouring a
 * cancel flag. Download opens the library and an easy handle, opens the file, and sets up two
 * callbacks: OnWrite writes into the file through WriteState and enforces the cap, while
 * OnTransferInfo reports progress and aborts on cancel. After the transfer, the state those
 * callbacks left is checked before libcurl's own code. Every failure after the file is opened
 * removes it.
 */
#include "platform/posix/CurlFileDownloader.h"

#include "platform/posix/CurlLibrary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace hvx {

namespace {

struct EasyDeleter {
    const CurlLibrary* curl = nullptr;
    void operator()(CURL* easy) const { curl->easy_cleanup(easy); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ProgressState {
    const FileDownloader::Progress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    // Starting at -1 makes the first callback always report, even when both counts are still 0.
    curl_off_t lastNow = -1;
    curl_off_t lastTotal = -1;
};

int OnTransferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* state = static_cast<ProgressState*>(user);
    // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which Download reports
    // as cancelled when the flag is set.
    if (state->cancel->load())
        return 1; // aborts the transfer
    // libcurl calls back often even when nothing moved; progress is reported only when a count
    // changes.
    if (dlnow != state->lastNow || dltotal != state->lastTotal) {
        state->lastNow = dlnow;
        state->lastTotal = dltotal;
        if (*state->progress)
            (*state->progress)(static_cast<std::uint64_t>(dlnow),
                               static_cast<std::uint64_t>(dltotal));
    }
    return 0;
}

// Writes into the file and keeps the system's reason of a failed write (disk full, quota),
// which libcurl itself reports only as "Failure writing output to destination".
// Also counts the bytes against the cap, for bodies without (or beyond) a Content-Length.
struct WriteState {
    std::FILE* file = nullptr;
    int error = 0;
    std::uint64_t written = 0;
    std::uint64_t maxBytes = 0;
    bool tooLarge = false;
};

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<WriteState*>(user);
    const size_t n = size * count;
    // `written` never exceeds `maxBytes`, so the subtraction cannot wrap. With a cap of 100, 90
    // written and a 20-byte chunk, 20 > 10, and the chunk is refused whole.
    if (n > state->maxBytes - state->written) {
        state->tooLarge = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR; nothing beyond the cap is written
    }
    state->written += n;
    // errno is cleared so that a short write reports its own cause, or EIO when fwrite set none,
    // never a stale value.
    errno = 0;
    const size_t written = std::fwrite(data, 1, n, state->file);
    if (written != n) {
        state->error = errno != 0 ? errno : EIO;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    return n;
}

DownloadResult TooLarge(std::uint64_t maxBytes) {
    DownloadResult result;
    result.code = CURLE_FILESIZE_EXCEEDED;
    result.text = "the file is larger than " + std::to_string(maxBytes) + " bytes";
    result.tooLarge = true;
    return result;
}

DownloadResult WriteFailure(int error, const std::string& filePath) {
    DownloadResult result;
    result.code = CURLE_WRITE_ERROR;
    result.text = "cannot write " + filePath + ": " + std::strerror(error);
    return result;
}

} // namespace

CurlFileDownloader::CurlFileDownloader(long connectTimeoutMs, long lowSpeedTimeS,
                                       long minBytesPerSecond, const CurlLibrary* library)
    : m_connectTimeoutMs(connectTimeoutMs), m_lowSpeedTimeS(lowSpeedTimeS),
      m_minBytesPerSecond(minBytesPerSecond), m_library(library) {}

DownloadResult CurlFileDownloader::Download(const std::string& url, const std::string& filePath,
                                            std::uint64_t maxBytes, const Progress& progress,
                                            const std::atomic<bool>& cancel) {
    // A library given to the constructor is used instead of the process-wide one.
    const CurlLibrary& curl = m_library != nullptr ? *m_library : CurlLibrary::Shared();
    if (!curl.Loaded()) {
        DownloadResult result;
        result.code = CURLE_FAILED_INIT;
        result.text = curl.Error();
        return result;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init(), EasyDeleter{&curl});
    if (!easy) {
        DownloadResult result;
        result.code = CURLE_FAILED_INIT;
        result.text = curl.easy_strerror(CURLE_FAILED_INIT);
        return result;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filePath.c_str(), "wb"));
    if (!file) {
        const int error = errno;
        DownloadResult result;
        // For a file that cannot be opened, the code carries errno rather than a libcurl code.
        result.code = static_cast<std::uint32_t>(error);
        result.text = std::strerror(error);
        return result;
    }
    // From here on a failure leaves no partial file behind.
    auto failed = [&](DownloadResult result) {
        // The file is closed before it is removed.
        file.reset();
        std::remove(filePath.c_str());
        return result;
    };

    char errorBuffer[CURL_ERROR_SIZE] = {};
    ProgressState state{&progress, &cancel};
    WriteState writeState{file.get(), 0, 0, maxBytes, false};
    CURL* h = easy.get();
    curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl.easy_setopt(h, CURLOPT_URL, url.c_str());
    curl.easy_setopt(h, CURLOPT_USERAGENT, kAgent);
    curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(h, CURLOPT_MAXREDIRS, 20L);
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    // Stops libcurl from using signals for its timeouts, which would interfere with other threads.
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs);
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, m_minBytesPerSecond);
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_lowSpeedTimeS);
    // A Content-Length above the cap fails before the body arrives.
    if (maxBytes > 0 &&
        maxBytes <= static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max()))
        curl.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl.easy_setopt(h, CURLOPT_WRITEDATA, &writeState);
    // Without this, libcurl never calls the transfer-info callback.
    curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnTransferInfo);
    curl.easy_setopt(h, CURLOPT_XFERINFODATA, &state);

    const CURLcode code = curl.easy_perform(h);
    // Tested first because a cap refused in OnWrite surfaces from libcurl as CURLE_WRITE_ERROR,
    // which would otherwise be reported as a write failure.
    if (writeState.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return failed(TooLarge(maxBytes));
    if (writeState.error != 0)
        return failed(WriteFailure(writeState.error, filePath));
    if (code != CURLE_OK) {
        DownloadResult result;
        result.code = static_cast<std::uint32_t>(code);
        result.text = errorBuffer[0] != '\0' ? errorBuffer : curl.easy_strerror(code);
        // An abort when the flag is not set, or any other code, counts as a plain failure.
        result.cancelled = code == CURLE_ABORTED_BY_CALLBACK && cancel.load();
        return failed(result);
    }
    // Data still in the stdio buffer can fail to reach the disk (disk full).
    if (std::fflush(file.get()) != 0)
        return failed(WriteFailure(errno, filePath));
    // Released so that the close result can be checked and the deleter does not close the file a
    // second time.
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) {
        const int error = errno;
        std::remove(filePath.c_str());
        return WriteFailure(error, filePath);
    }
    // The default-constructed result is what success returns.
    return DownloadResult{};
}

} // namespace hvx
