// CHttpClient::Fetch of the largest reply it accepts (1 MiB) and the updater's 50 MB download with
// progress, each next to the curl command line fetching the same URL from the same local server in
// the same run.
#include "FakeServer.h"
#include "core/net/CHttpClient.h"
#include "core/updater/ProgressTexts.h"
#include "platform/posix/CurlFileDownloader.h"
#include "platform/posix/CurlHttpTransport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

namespace {

// The client refuses a longer reply, so fetching more would only measure a failure.
constexpr std::size_t kFetchBytes = hvx::CHttpClient::kMaxReplyBytes;
// Holds the fetch size to a reply the client accepts if kFetchBytes is ever set apart from
// kMaxReplyBytes.
static_assert(kFetchBytes <= hvx::CHttpClient::kMaxReplyBytes);
constexpr std::size_t kDownloadBytes = 50u * 1024 * 1024;

// One server for the whole run; the static lambda registers both bodies exactly once, on the first
// call.
hvx::test::FakeServer& Server() {
    static hvx::test::FakeServer server;
    static const bool served = [] {
        server.Serve("one.bin", std::string(kFetchBytes, 'f'));
        server.Serve("fifty.bin", std::string(kDownloadBytes, 'd'));
        return true;
    }();
    (void)served;
    return server;
}

hvx::test::TempDir& Scratch() {
    static hvx::test::TempDir dir("halvex-bench");
    return dir;
}

// Each iteration spawns a fresh curl process, so its start-up cost is part of the time; an empty
// result from Wait means curl did not finish within 120 s.
void RunCurl(benchmark::State& state, const std::string& url, const std::string& out) {
    for (auto _ : state) {
        hvx::test::ChildProcess curl({"/usr/bin/curl", "-s", "-o", out, url}, {});
        const auto code = curl.Wait(std::chrono::seconds(120));
        if (!code || *code != 0)
            state.SkipWithError("curl failed");
    }
}

void BM_FetchOneMebibyte(benchmark::State& state) {
    const std::string url = Server().Url("/one.bin");
    hvx::CurlHttpTransport transport(10000, 120000);
    hvx::CHttpClient client(transport);
    for (auto _ : state) {
        const char* body = client.Fetch(url.c_str());
        // The body holds only 'f' bytes, so strlen measures its full length.
        if (body == nullptr || std::strlen(body) != kFetchBytes)
            state.SkipWithError("fetch failed");
        benchmark::DoNotOptimize(body);
    }
    // Total bytes over all iterations; the library turns this into a rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFetchBytes));
}

void BM_CurlCommandLineOneMebibyte(benchmark::State& state) {
    RunCurl(state, Server().Url("/one.bin"), "/dev/null");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFetchBytes));
}

void BM_UpdaterDownloadFiftyMegabytes(benchmark::State& state) {
    const std::string url = Server().Url("/fifty.bin");
    const std::string file = Scratch().File("fifty.download");
    hvx::CurlFileDownloader downloader;
    // Never set, so every download runs to its end.
    std::atomic<bool> cancel{false};
    // Summed over all iterations, then averaged per iteration by kAvgIterations, giving reports
    // per download.
    std::int64_t reports = 0;
    for (auto _ : state) {
        // Progress on: every report is turned into the dialog's texts, as the updater does.
        const hvx::DownloadResult result = downloader.Download(
            url, file, kDownloadBytes,
            [&reports](std::uint64_t done, std::uint64_t total) {
                // Keeps the text building, which is the cost being measured, from being optimised
                // away.
                benchmark::DoNotOptimize(hvx::ProgressTexts::Make(done, total));
                ++reports;
            },
            cancel);
        // Checks both the downloader's result code and the size actually written to disk.
        if (result.code != 0 || std::filesystem::file_size(file) != kDownloadBytes)
            state.SkipWithError("download failed");
    }
    state.counters["progress_reports"] =
        benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadBytes));
}

void BM_CurlCommandLineFiftyMegabytes(benchmark::State& state) {
    RunCurl(state, Server().Url("/fifty.bin"), Scratch().File("fifty.curl"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadBytes));
}

// Real time, because the work happens in server threads and curl rather than only in this thread's
// CPU time.
BENCHMARK(BM_FetchOneMebibyte)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlCommandLineOneMebibyte)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_UpdaterDownloadFiftyMegabytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK(BM_CurlCommandLineFiftyMegabytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
