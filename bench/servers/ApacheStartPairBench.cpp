// Apache's start until its first PHP page, side by side: the Apache program of an install
// directory (Server/Apache/Apache -k start, as the monitor runs it) against apache2 started
// by hand with the very command line and environment that program gives it. Both run on the
// same install directory, one after the other, the order swapped every round, so that a
// busy moment of the machine weighs on both alike.
//
// One round of each: started -> GET /hello.php answered "hello" (polled every millisecond
// with a real request), then stopped with SIGTERM and waited for until the port can be
// bound again and no process of the directory (PHP included) is left. Reported: medians
// and p95 of both, the ratio of the medians, and the median of each round's own ratio.
//
//   servers_start_bench --benchmark_counters_tabular=true
//   HALVEX_BENCH_ROUNDS=40 servers_start_bench      (20 rounds each by default)
//
// Arg 0: HTTP only (the test install directories); arg 1: HTTPS on as well, as a user's
// install directory has it (a certificate for localhost, the second listener).
#include "ChildProcess.h"
#include "TempInstallDir.h"
#include "TestPorts.h"
#include "servers_HttpGet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace hvx;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Whether Apache could listen on `port` (all addresses) now.
bool PortBindable(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Polls GET `path` until it answers 200 with `body`; false after `timeout`.
bool WaitForPage(int port, const std::string& path, const std::string& body,
                 std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        const test::HttpReply reply = test::HttpGet(port, path, 2000);
        if (reply.status == 200 && reply.body == body)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// NUL-separated /proc file as its entries.
std::vector<std::string> ProcEntries(pid_t pid, const char* file) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file, std::ios::binary);
    std::vector<std::string> entries;
    std::string entry;
    while (std::getline(in, entry, '\0'))
        entries.push_back(entry);
    return entries;
}

// The child of `parent` (the first one found), or 0.
pid_t ChildOf(pid_t parent) {
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    pid_t found = 0;
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string text;
        std::getline(stat, text);
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 &&
            ppid == parent) {
            found = static_cast<pid_t>(pid);
            break;
        }
    }
    closedir(proc);
    return found;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    std::size_t rank = static_cast<std::size_t>(p / 100.0 * values.size() + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return values[rank - 1];
}

struct Pair {
    explicit Pair(bool https) : inst(Options(https)) {}

    static test::TempInstallDir::Options Options(bool https) {
        test::TempInstallDir::Options options;
        if (https)
            options.httpsPort = test::TempInstallDir::FreePort();
        return options;
    }

    test::TempInstallDir inst;
    std::vector<std::string> handArgv; // apache2 as the Apache program ran it
    std::vector<std::string> handEnv;
    std::string error;
    int dirtyStops = 0; // stops after which something had to be killed

    std::string StandInProgram() const { return inst.Path("Server/Apache/Apache"); }
    std::string LogPath() const { return inst.Path("Server/Apache/logs/bench-stderr.log"); }

    // Waits until nothing of the directory runs and the ports can be bound again; what is
    // left after 10 s is killed (and counted). apache2 started by hand refuses to start
    // ("httpd (pid N) already running", exit 0) while its pid file names a live process,
    // which an Apache still ending, or one killed outright, leaves behind: the next start
    // comes only once that Apache has ended and removed the file, or the file is removed
    // here after a kill.
    void WaitAllGone(const std::vector<int>& ports) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        auto gone = [&] {
            if (::access(inst.Path("Server/Apache/logs/httpd.pid").c_str(), F_OK) == 0 ||
                !test::TempInstallDir::ProcessesUsing(inst.Dir(), true).empty())
                return false;
            return std::all_of(ports.begin(), ports.end(), PortBindable);
        };
        while (!gone()) {
            if (Clock::now() >= end) {
                ++dirtyStops;
                test::TempInstallDir::KillProcessesUsing(inst.Dir());
                ::unlink(inst.Path("Server/Apache/logs/httpd.pid").c_str());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // One start until the first page; a negative time when it never came.
    double Round(bool standIn, const std::vector<int>& ports) {
        const auto t0 = Clock::now();
        std::unique_ptr<test::ChildProcess> child;
        if (standIn)
            child = std::make_unique<test::ChildProcess>(
                std::vector<std::string>{StandInProgram(), "-k", "start"},
                std::vector<std::string>{}, LogPath());
        else
            child = std::make_unique<test::ChildProcess>(handArgv, handEnv, LogPath());
        const bool ok =
            WaitForPage(inst.ApachePort(), "/hello.php", "hello", std::chrono::seconds(15));
        const double ms = Ms(Clock::now() - t0);
        if (ok && standIn && handArgv.empty())
            Capture(child->Pid());
        child->Kill(SIGTERM);
        child->Wait(std::chrono::seconds(15));
        WaitAllGone(ports);
        return ok ? ms : -1;
    }

    // The command line and environment the Apache program gave apache2.
    void Capture(pid_t standIn) {
        const pid_t apache = ChildOf(standIn);
        if (apache == 0) {
            error = "the Apache program runs no apache2";
            return;
        }
        char exe[PATH_MAX];
        const ssize_t n =
            readlink(("/proc/" + std::to_string(apache) + "/exe").c_str(), exe, sizeof exe - 1);
        handArgv = ProcEntries(apache, "cmdline");
        handEnv = ProcEntries(apache, "environ");
        if (n <= 0 || handArgv.empty()) {
            error = "cannot read apache2's command line";
            handArgv.clear();
            return;
        }
        handArgv[0] = std::string(exe, static_cast<std::size_t>(n));
    }
};

void BM_ApacheStartPair(benchmark::State& state) {
    const bool https = state.range(0) != 0;
    int rounds = 20;
    if (const char* r = std::getenv("HALVEX_BENCH_ROUNDS"); r && std::atoi(r) > 0)
        rounds = std::atoi(r);
    Pair pair(https);
    if (!pair.inst.Ok()) {
        state.SkipWithError(pair.inst.Error().c_str());
        return;
    }
    std::ofstream(pair.inst.Path("htdocs/hello.php")) << "<?php echo 'hello';";
    std::vector<int> ports{pair.inst.ApachePort()};
    if (https) {
        std::ifstream conf(pair.inst.Path("Server/Apache/conf/httpd.conf"));
        std::string line;
        while (std::getline(conf, line)) {
            if (line.rfind("Define HALVEX_HTTPS_PORT ", 0) == 0)
                ports.push_back(std::atoi(line.c_str() + 25));
        }
    }
    std::vector<double> standIn, hand;
    std::vector<double> roundRatios; // each round's own, immune to a load that drifts
    int failed = 0;
    for (auto _ : state) {
        // A first start through the Apache program makes what later starts only check
        // (certificates, https.conf, folders) and shows apache2's command line.
        if (pair.Round(true, ports) < 0 || pair.handArgv.empty()) {
            const std::string why =
                "the Apache program served no page: " +
                (pair.error.empty() ? std::string("see ") + pair.LogPath() : pair.error);
            state.SkipWithError(why.c_str());
            return;
        }
        for (int i = 0; i < rounds; ++i) {
            double times[2] = {-1, -1}; // stand-in, hand
            for (int side = 0; side < 2; ++side) {
                const bool isStandIn = (side == 0) == (i % 2 == 0);
                const double ms = pair.Round(isStandIn, ports);
                if (ms < 0)
                    ++failed;
                else
                    (isStandIn ? standIn : hand).push_back(ms);
                times[isStandIn ? 0 : 1] = ms;
            }
            if (times[0] > 0 && times[1] > 0)
                roundRatios.push_back(times[0] / times[1]);
        }
    }
    const double standInP50 = Percentile(standIn, 50), handP50 = Percentile(hand, 50);
    state.counters["standin_p50_ms"] = standInP50;
    state.counters["standin_p95_ms"] = Percentile(standIn, 95);
    state.counters["hand_p50_ms"] = handP50;
    state.counters["hand_p95_ms"] = Percentile(hand, 95);
    state.counters["ratio_p50"] = handP50 > 0 ? standInP50 / handP50 : 0;
    state.counters["round_ratio_p50"] = Percentile(roundRatios, 50);
    state.counters["rounds"] = rounds;
    state.counters["failed"] = failed;
    state.counters["dirty_stops"] = pair.dirtyStops;
    if (failed > 0)
        state.SkipWithError(("starts without a page: " + std::to_string(failed)).c_str());
}

} // namespace

BENCHMARK(BM_ApacheStartPair)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
