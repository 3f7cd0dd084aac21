// Reading and writing one key of a 10,000-line INI file through the profile store, next to
// the same operations done with sed (one process each, as a shell script would).
#include "core/config/ProfileStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string MakeFile() {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("profile-bench-" + std::to_string(::getpid()) + ".ini"))
                                 .string();
    std::ofstream out(path, std::ios::binary);
    for (int s = 0; s < 100; ++s) {
        out << "[Section" << s << "]\n";
        for (int k = 0; k < 99; ++k)
            out << "KEY" << k << "=value " << s << "." << k << "\n";
    }
    out << "[Halvex]\nLANG=LANG_KR\n"; // the key sits at the end: the worst case
    return path;
}

const std::string& File() {
    static const std::string path = MakeFile();
    return path;
}

void BM_ProfileStoreRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(hvx::ReadProfileString("Halvex", "LANG", "", File()));
}
BENCHMARK(BM_ProfileStoreRead)->Unit(benchmark::kMicrosecond);

void BM_ProfileStoreWrite(benchmark::State& state) {
    bool flip = false;
    for (auto _ : state)
        hvx::WriteProfileString("Halvex", "LANG", (flip = !flip) ? "LANG_JP" : "LANG_KR", File());
}
BENCHMARK(BM_ProfileStoreWrite)->Unit(benchmark::kMicrosecond);

void BM_SedRead(benchmark::State& state) {
    const std::string cmd =
        "sed -n '/^\\[Halvex\\]/,/^\\[/s/^LANG=//p' '" + File() + "' >/dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(cmd.c_str()));
}
BENCHMARK(BM_SedRead)->Unit(benchmark::kMicrosecond);

void BM_SedWrite(benchmark::State& state) {
    bool flip = false;
    for (auto _ : state) {
        const std::string cmd = std::string("sed -i '/^\\[Halvex\\]/,/^\\[/s/^LANG=.*/LANG=") +
                                ((flip = !flip) ? "LANG_JP" : "LANG_KR") + "/' '" + File() + "'";
        benchmark::DoNotOptimize(std::system(cmd.c_str()));
    }
}
BENCHMARK(BM_SedWrite)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
