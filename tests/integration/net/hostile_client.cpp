// Runs the Internet clients against a hostile server under an address-space limit, as a
// separate process, so that running out of memory shows as a dead child instead of a dead
// test.
//
//   hostile_client LIMIT_MB fetch GOOD_URL HOSTILE_URL
//     the monitor's HTTP client: prints "first: <body>", then "hostile: null" or
//     "hostile: <n> bytes", "error: <code> <text>", "kept: <the first body, read again
//     through its pointer>"
//   hostile_client LIMIT_MB download URL FILE LOW_SPEED_TIME_S MIN_BYTES_PER_S
//     the updater's file download: prints "code: <n>", "text: <reason>", "file: present" or
//     "file: absent"; MIN_BYTES_PER_S "default" is the updater's own limit
// and last "peak_kb: <VmHWM>".
#include "core/net/CHttpClient.h"
#include "platform/posix/CurlFileDownloader.h"
#include "platform/posix/CurlHttpTransport.h"

#include <unistd.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long PeakResidentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

int Fetch(const char* goodUrl, const char* hostileUrl) {
    hvx::CurlHttpTransport transport;
    hvx::CHttpClient http(transport);
    const char* first = http.Fetch(goodUrl);
    std::printf("first: %s\n", first != nullptr ? first : "(null)");
    const char* hostile = http.Fetch(hostileUrl);
    if (hostile == nullptr)
        std::printf("hostile: null\n");
    else
        std::printf("hostile: %zu bytes\n", std::strlen(hostile));
    std::printf("error: %u %s\n", http.LastError(), http.LastErrorText().c_str());
    std::printf("kept: %s\n", first != nullptr ? first : "(null)");
    return 0;
}

int Download(const char* url, const char* file, long lowSpeedTimeS, const std::string& minRate,
             std::uint64_t maxBytes) {
    hvx::CurlFileDownloader downloader =
        minRate == "default"
            ? hvx::CurlFileDownloader(15000, lowSpeedTimeS)
            : hvx::CurlFileDownloader(15000, lowSpeedTimeS, std::atol(minRate.c_str()));
    const std::atomic<bool> cancel{false};
    const hvx::DownloadResult result = downloader.Download(url, file, maxBytes, {}, cancel);
    std::printf("code: %u\ntext: %s\nfile: %s\n", result.code, result.text.c_str(),
                access(file, F_OK) == 0 ? "present" : "absent");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[2] : "";
    if (!((mode == "fetch" && argc == 5) || (mode == "download" && (argc == 7 || argc == 8)))) {
        std::fprintf(stderr, "usage: hostile_client LIMIT_MB fetch GOOD_URL HOSTILE_URL\n"
                             "       hostile_client LIMIT_MB download URL FILE SECONDS BYTES "
                             "[MAX_BYTES]\n");
        return 2;
    }
    const rlim_t limit = static_cast<rlim_t>(std::atol(argv[1])) * 1024 * 1024;
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0) {
        std::perror("setrlimit");
        return 2;
    }
    const int rc = mode == "fetch"
                       ? Fetch(argv[3], argv[4])
                       : Download(argv[3], argv[4], std::atol(argv[5]), argv[6],
                                  argc == 8 ? std::strtoull(argv[7], nullptr, 10) : UINT64_MAX);
    std::printf("peak_kb: %ld\n", PeakResidentKb());
    return rc;
}
