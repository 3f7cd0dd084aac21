// "Halvex5 --status" end to end: a new process that connects to the running monitor, asks
// for the status and prints it, against a monitor without windows with both servers
// running. The start of "--version" (no Qt application, no socket) and of /bin/true show
// what the process start alone costs; the same --status through Halvex5-monitor (which
// loads Qt) shows what the command line cost while it was part of that program.
//
//   cli_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "TempDir.h"
#include "TempInstallDir.h"

#include "core/config/InstallLayout.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace hvx;
using Clock = std::chrono::steady_clock;

namespace {

// Runs argv to its end, output discarded; its exit code, -1 when it could not start.
int RunQuiet(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One install directory and one headless monitor with both servers running, for the
// whole run.
struct Monitor {
    test::TempInstallDir inst;
    test::TempDir runtime{"halvex-bench-rt"};
    pid_t pid = 0;
    bool ok = false;

    Monitor() {
        if (!inst.Ok())
            return;
        chmod(runtime.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.File("").c_str(), 1);
        std::ofstream(IniPath(inst.Dir()))
            << "[Halvex]\nLANG=LANG_EN\nVERSION=200601230\nAUTO_START_APACHE=Y\n"
               "AUTO_START_MYSQL=Y\nUPDATE_URL=http://127.0.0.1:9\n"
               "HALVEXNET_URL=http://127.0.0.1:9\nDNIP_URL=http://127.0.0.1:9\n"
               "[MYSQL]\nMYSQL_ROOT_PASS=tamborel\n";
        const std::string program = inst.Path("Halvex5");
        std::vector<char*> args = {const_cast<char*>(program.c_str()),
                                   const_cast<char*>("--headless"), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // Both servers up: "--start all" returns once both are Running.
        for (int i = 0; i < 100 && RunQuiet({program, "--start", "all"}) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ok = RunQuiet({program, "--status"}) == 0;
    }
    ~Monitor() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};

Monitor& TheMonitor() {
    static Monitor monitor;
    return monitor;
}

void TimeRuns(benchmark::State& state, const std::vector<std::string>& argv, int expected) {
    for (auto _ : state) {
        const auto start = Clock::now();
        const int code = RunQuiet(argv);
        const auto end = Clock::now();
        if (code != expected) {
            state.SkipWithError("unexpected exit code");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_StatusEndToEnd(benchmark::State& state) {
    Monitor& m = TheMonitor();
    if (!m.ok) {
        state.SkipWithError("no monitor with running servers");
        return;
    }
    TimeRuns(state, {m.inst.Path("Halvex5"), "--status"}, 0);
}

// The same request through the monitor program, which loads the window toolkit: what
// "Halvex5 --status" cost while Halvex5 was that program.
void BM_StatusThroughMonitorProgram(benchmark::State& state) {
    Monitor& m = TheMonitor();
    if (!m.ok) {
        state.SkipWithError("no monitor with running servers");
        return;
    }
    TimeRuns(state, {m.inst.Path("Halvex5-monitor"), "--status"}, 0);
}

void BM_VersionOnly(benchmark::State& state) {
    Monitor& m = TheMonitor();
    TimeRuns(state, {m.inst.Path("Halvex5"), "--version"}, 0);
}

void BM_TrueProcess(benchmark::State& state) {
    TimeRuns(state, {"/bin/true"}, 0);
}

} // namespace

BENCHMARK(BM_StatusEndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_StatusThroughMonitorProgram)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK(BM_VersionOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_TrueProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
