#include "platform/posix/CurlFileDownloader.h"

#include "platform/posix/CurlGlobal.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace hvx {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ProgressState {
    const FileDownloader::Progress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    curl_off_t lastNow = -1;
    curl_off_t lastTotal = -1;
};

int OnTransferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* state = static_cast<ProgressState*>(user);
    if (state->cancel->load())
        return 1; // aborts the transfer
    if (dlnow != state->lastNow || dltotal != state->lastTotal) {
        state->lastNow = dlnow;
        state->lastTotal = dltotal;
        if (*state->progress)
            (*state->progress)(static_cast<std::uint64_t>(dlnow),
                               static_cast<std::uint64_t>(dltotal));
    }
    return 0;
}

DownloadResult FromErrno(int error) {
    DownloadResult result;
    result.code = static_cast<std::uint32_t>(error);
    result.text = std::strerror(error);
    return result;
}

} // namespace

CurlFileDownloader::CurlFileDownloader(long connectTimeoutMs, long stallTimeoutS)
    : m_connectTimeoutMs(connectTimeoutMs), m_stallTimeoutS(stallTimeoutS) {}

DownloadResult CurlFileDownloader::Download(const std::string& url, const std::string& filePath,
                                            const Progress& progress,
                                            const std::atomic<bool>& cancel) {
    EnsureCurlGlobalInit();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        DownloadResult result;
        result.code = CURLE_FAILED_INIT;
        result.text = curl_easy_strerror(CURLE_FAILED_INIT);
        return result;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filePath.c_str(), "wb"));
    if (!file)
        return FromErrno(errno);

    char errorBuffer[CURL_ERROR_SIZE] = {};
    ProgressState state{&progress, &cancel};
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_stallTimeoutS);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, nullptr); // fwrite into WRITEDATA
    curl_easy_setopt(h, CURLOPT_WRITEDATA, file.get());
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnTransferInfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);

    const CURLcode code = curl_easy_perform(h);
    DownloadResult result;
    if (code != CURLE_OK) {
        result.code = static_cast<std::uint32_t>(code);
        result.text = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
        result.cancelled = code == CURLE_ABORTED_BY_CALLBACK && cancel.load();
        return result;
    }
    // Data still in the stdio buffer can fail to reach the disk (disk full).
    if (std::fflush(file.get()) != 0)
        return FromErrno(errno);
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0)
        return FromErrno(errno);
    return result;
}

} // namespace hvx
