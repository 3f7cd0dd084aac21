// How the 700 ms poller relates to the servers' own readiness, and what one poll tick
// costs with Apache and MariaDB running. Each run makes its own install directory.
//
//   servers_bench --benchmark_counters_tabular=true
#include "PortAccepts.h"
#include "TempInstallDir.h"

#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServerPlatform.h"
#include "platform/posix/PosixServiceManager.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace hvx;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Env {
    test::TempInstallDir inst;
    PosixServerPlatform platform; // the system, wired as the program wires it
    PosixProcesses& processes = platform.Processes();
    ServerContext& context = platform.Context();
};

// Start -> Running as the poller reports it, with the poller ticking every 700 ms at a
// random phase (as in the program, where it runs from start-up), next to the moment the
// server itself accepts connections.
template <class Server> void StartToRunning(benchmark::State& state, bool mysql) {
    std::mt19937 rng(42);
    double pollerSum = 0, readySum = 0, worstGap = 0;
    int runs = 0;
    for (auto _ : state) {
        Env env;
        if (!env.inst.Ok()) {
            state.SkipWithError(env.inst.Error().c_str());
            return;
        }
        Server server(env.context, env.inst.Dir());
        int port = env.inst.ApachePort();
        if constexpr (std::is_same_v<Server, CMySQLServer>) {
            server.SetOptions("--skip-bdb");
            server.SetRootPassword("tamborel");
            port = env.inst.MysqlPort();
        }
        (void)mysql;
        const auto phase = std::chrono::milliseconds(rng() % 700);
        const auto t0 = Clock::now();
        auto nextTick = t0 + phase;
        if (server.Start() != 0) {
            state.SkipWithError("Start failed");
            return;
        }
        Clock::time_point running{}, ready{};
        while ((running == Clock::time_point{} || ready == Clock::time_point{}) &&
               Clock::now() - t0 < std::chrono::seconds(15)) {
            if (ready == Clock::time_point{} && test::PortAccepts(port))
                ready = Clock::now();
            if (Clock::now() >= nextTick) {
                CServerControl::StatusTimerProc();
                nextTick += std::chrono::milliseconds(700);
                if (running == Clock::time_point{} && server.GetState() == Running)
                    running = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double p = Ms(running - t0), r = Ms(ready - t0);
        state.SetIterationTime(p / 1000.0);
        pollerSum += p;
        readySum += r;
        worstGap = std::max(worstGap, p - r);
        ++runs;
        server.Stop();
        test::TempInstallDir::KillProcessesUsing(env.inst.Dir());
        env.processes.ReapChildren();
    }
    state.counters["poller_ms"] = pollerSum / runs;
    state.counters["ready_ms"] = readySum / runs;
    state.counters["worst_poller_minus_ready_ms"] = worstGap;
}

void BM_ApacheStartToRunning(benchmark::State& state) {
    StartToRunning<CApacheServer>(state, false);
}
void BM_MariaDbStartToRunning(benchmark::State& state) {
    StartToRunning<CMySQLServer>(state, true);
}

// One pass of the poller over both running servers (console mode): no process is
// spawned, it only asks whether the two children are still there.
void BM_PollTickBothRunning(benchmark::State& state) {
    Env env;
    if (!env.inst.Ok()) {
        state.SkipWithError(env.inst.Error().c_str());
        return;
    }
    CApacheServer apache(env.context, env.inst.Dir());
    CMySQLServer mysql(env.context, env.inst.Dir());
    mysql.SetOptions("");
    mysql.SetRootPassword("tamborel");
    apache.Start();
    mysql.Start();
    for (int i = 0; i < 100 && !(apache.IsRunning() && mysql.IsRunning()); ++i) {
        CServerControl::StatusTimerProc();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!apache.IsRunning() || !mysql.IsRunning()) {
        state.SkipWithError("servers did not come up");
        return;
    }
    // Let Apache's master start its worker before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const auto childrenBefore = test::TempInstallDir::ProcessesUsing(env.inst.Dir()).size();
    for (auto _ : state)
        CServerControl::StatusTimerProc();
    const auto childrenAfter = test::TempInstallDir::ProcessesUsing(env.inst.Dir()).size();
    state.counters["processes_before"] = static_cast<double>(childrenBefore);
    state.counters["processes_after"] = static_cast<double>(childrenAfter);
    state.counters["both_running"] = apache.IsRunning() && mysql.IsRunning();
    apache.Stop();
    mysql.Stop();
    test::TempInstallDir::KillProcessesUsing(env.inst.Dir());
    env.processes.ReapChildren();
}

// The search a new monitor makes once at its first poll, and every console Start makes,
// for a server of its install directory left running by an earlier one: a walk of the
// whole process list with command lines. Measured with both servers running (found) and
// with none (the whole list walked).
void BM_FindOwnServers(benchmark::State& state) {
    const bool running = state.range(0) != 0;
    Env env;
    if (!env.inst.Ok()) {
        state.SkipWithError(env.inst.Error().c_str());
        return;
    }
    CApacheServer apache(env.context, env.inst.Dir());
    CMySQLServer mysql(env.context, env.inst.Dir());
    mysql.SetRootPassword("tamborel");
    if (running) {
        apache.Start();
        mysql.Start();
        for (int i = 0; i < 100 && !(apache.IsRunning() && mysql.IsRunning()); ++i) {
            CServerControl::StatusTimerProc();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::vector<ProcessEntry> list;
    env.processes.ListProcesses(list);
    bool found = false;
    for (auto _ : state) {
        const int a = apache.FindOwnServerProcess();
        const int m = mysql.FindOwnServerProcess();
        found = a != 0 && m != 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["processes_listed"] = static_cast<double>(list.size());
    state.counters["found"] = found;
    apache.Stop();
    mysql.Stop();
    test::TempInstallDir::KillProcessesUsing(env.inst.Dir());
    env.processes.ReapChildren();
}

} // namespace

BENCHMARK(BM_FindOwnServers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApacheStartToRunning)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MariaDbStartToRunning)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollTickBothRunning)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
