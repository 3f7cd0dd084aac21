// PHP pages per second, side by side: this install's Apache with its php-cgi (FastCGI
// under mod_fcgid), against the same php-cgi run by hand as a FastCGI server
// (php-cgi -b) behind a bare apache2 with mod_proxy_fcgi. Both serve the same hello.php
// and read the same PHP.INI; the load is ApacheBench from loopback (8 at once, keep-alive).
// Apache's start against apache2 started by hand: servers_start_bench.
//
//   servers_php_bench --benchmark_counters_tabular=true
#include "ChildProcess.h"
#include "ShellOutput.h"
#include "TempInstallDir.h"
#include "TestPorts.h"

#include "core/servers/CApacheServer.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServerPlatform.h"
#include "platform/posix/PosixServiceManager.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace hvx;

namespace {

// ab spreads kRequests over kConcurrency clients, so each of the 8 keep-alive connections sends
// about 4000 / 8 = 500 requests per pass.
constexpr int kConcurrency = 8;
constexpr int kRequests = 4000;

// One GET; true for a 200 whose body is `body`.
bool Answers(int port, const std::string& path, const std::string& body) {
    // curl -s prints only the body, and prints nothing when the connection fails or the two-second
    // -m limit runs out, so such a try compares unequal and gives false.
    const std::string out =
        test::ShellOutput("curl -s -m 2 http://127.0.0.1:" + std::to_string(port) + path);
    return out == body;
}

bool WaitAnswers(int port, const std::string& path, const std::string& body, int ms) {
    // waited counts only the 10 ms sleeps, not the time spent in curl, so a limit of 10000 ms
    // allows 1000 tries and the real wait can run longer.
    for (int waited = 0; waited < ms; waited += 10) {
        if (Answers(port, path, body))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct Load {
    double requestsPerSecond = 0;
    double p50Ms = 0;
    // Stays -1 when ab's output has no Failed requests line, so a run that never got going shows
    // apart from one with 0 failures.
    int failed = -1;
};

Load ApacheBench(int port, const std::string& path) {
    // stderr is merged into the captured text; when ab fails, none of the patterns below match and
    // every field keeps its default.
    const std::string out = test::ShellOutput(
        "ab -k -q -c " + std::to_string(kConcurrency) + " -n " + std::to_string(kRequests) +
        " http://127.0.0.1:" + std::to_string(port) + path + " 2>&1");
    Load load;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Requests per second:\s+([0-9.]+))")))
        load.requestsPerSecond = std::stod(m[1]);
    // Reads the whole-millisecond value of the 50% row in ab's percentile table.
    if (std::regex_search(out, m, std::regex(R"(\n\s+50%\s+([0-9]+))")))
        load.p50Ms = std::stod(m[1]);
    if (std::regex_search(out, m, std::regex(R"(Failed requests:\s+([0-9]+))")))
        load.failed = std::stoi(m[1]);
    return load;
}

void Report(benchmark::State& state, const Load& load) {
    state.counters["req_per_s"] = load.requestsPerSecond;
    state.counters["p50_ms"] = load.p50Ms;
    state.counters["failed"] = load.failed;
}

struct Env {
    test::TempInstallDir inst;
    PosixServerPlatform platform; // the system, wired as the program wires it
    PosixProcesses& processes = platform.Processes();
    ServerContext& context = platform.Context();
};

void BM_PhpPageThroughInstall(benchmark::State& state) {
    Env env;
    // command -v prints ab's path when it is on the PATH; empty output means it is not.
    if (!env.inst.Ok() || !test::ShellOutput("command -v ab").size()) {
        state.SkipWithError("no install directory or no ab");
        return;
    }
    // The same one-line script the hand-run case writes, so both setups serve identical bytes.
    std::ofstream(env.inst.Path("htdocs/hello.php")) << "<?php echo 'hello';";
    CApacheServer apache(env.context, env.inst.Dir());
    apache.Start();
    if (!WaitAnswers(env.inst.ApachePort(), "/hello.php", "hello", 10000)) {
        state.SkipWithError("Apache does not serve hello.php");
        return;
    }
    Load load;
    // Each iteration is a full ab pass; load keeps only the last one, so the counters describe the
    // final pass.
    for (auto _ : state)
        load = ApacheBench(env.inst.ApachePort(), "/hello.php");
    Report(state, load);
    apache.Stop();
    test::TempInstallDir::KillProcessesUsing(env.inst.Dir());
    env.processes.ReapChildren();
}

// The same php-cgi and PHP.INI as a FastCGI server of its own (8 children), reached
// through apache2's mod_proxy_fcgi: PHP kept running done by hand.
struct HandRunFastCgi {
    test::TempInstallDir inst;
    // Both ports are taken when the object is built, before Start writes them into the config and
    // into the php-cgi command line.
    int httpPort = test::ReserveFreePort();
    int fcgiPort = test::ReserveFreePort();
    std::unique_ptr<test::ChildProcess> php;
    std::unique_ptr<test::ChildProcess> apache;

    bool Start() {
        if (!inst.Ok())
            return false;
        std::ofstream(inst.Path("htdocs/hello.php")) << "<?php echo 'hello';";
        const std::string conf = inst.Path("bench-proxy.conf");
        // User and Group lines are written only when the effective user is root; for any other
        // user the config leaves them out.
        std::ofstream out(conf);
        // A minimal apache2 config loads only the event MPM, authz_core and the two proxy modules,
        // and ProxyPassMatch hands every path ending in .php to php-cgi, with $1 being the path
        // without its leading slash.
        out << "ServerRoot /usr/lib/apache2\nListen 127.0.0.1:" << httpPort << "\n"
            << "LoadModule mpm_event_module modules/mod_mpm_event.so\n"
            << "LoadModule authz_core_module modules/mod_authz_core.so\n"
            << "LoadModule proxy_module modules/mod_proxy.so\n"
            << "LoadModule proxy_fcgi_module modules/mod_proxy_fcgi.so\n"
            << "ServerName 127.0.0.1\n"
            << "PidFile \"" << inst.Path("bench-proxy.pid") << "\"\n"
            << "ErrorLog \"" << inst.Path("bench-proxy.log") << "\"\n"
            << "DocumentRoot \"" << inst.Path("htdocs") << "\"\n"
            << "<Directory />\nRequire all granted\n</Directory>\n"
            << "ProxyPassMatch \"^/(.*\\.php)$\" \"fcgi://127.0.0.1:" << fcgiPort
            << "/$1\"\n"
            // php-cgi (unlike PHP-FPM) takes the script's path from SCRIPT_FILENAME as is.
            << "ProxyFCGISetEnvIf \"true\" SCRIPT_FILENAME \"" << inst.Path("htdocs")
            << "%{reqenv:SCRIPT_NAME}\"\n"
            << (::geteuid() == 0 ? "User www-data\nGroup www-data\n" : "");
        // Closing flushes the config to disk before apache2 is started on it.
        out.close();
        // Eight FastCGI children match kConcurrency; PHPRC points php-cgi at the install's PHP.INI
        // and the empty PHP_INI_SCAN_DIR keeps it from reading any extra ini directory, so both
        // setups run the same settings.
        php = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{inst.Path("Server/PHP4/cgi-bin/php-cgi"), "-b",
                                     "127.0.0.1:" + std::to_string(fcgiPort)},
            std::vector<std::string>{"PHP_FCGI_CHILDREN=8", "PHP_FCGI_MAX_REQUESTS=10000",
                                     "PHPRC=" + inst.Path("Server/PHP4/PHP.INI"),
                                     "PHP_INI_SCAN_DIR="});
        // -DFOREGROUND keeps apache2 from detaching, so the child held here stays the server's
        // main process.
        apache = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"/usr/sbin/apache2", "-f", conf, "-DFOREGROUND"},
            std::vector<std::string>{});
        return WaitAnswers(httpPort, "/hello.php", "hello", 10000);
    }
    ~HandRunFastCgi() {
        // apache2 is released before php-cgi, so the front end goes before the FastCGI server it
        // forwards to.
        apache.reset();
        php.reset();
        test::TempInstallDir::KillProcessesUsing(inst.Dir());
    }
};

void BM_PhpPageThroughHandRunFastCgi(benchmark::State& state) {
    HandRunFastCgi env;
    if (!env.Start()) {
        // The skip message carries the last three lines of apache2's error log and the first 300
        // bytes of what the page returns, to show where the chain broke.
        const std::string why =
            "the hand-run FastCGI server does not serve hello.php: " +
            test::ShellOutput("tail -n 3 '" + env.inst.Path("bench-proxy.log") + "'") +
            test::ShellOutput("curl -s http://127.0.0.1:" + std::to_string(env.httpPort) +
                              "/hello.php | head -c 300");
        state.SkipWithError(why.c_str());
        return;
    }
    Load load;
    for (auto _ : state)
        load = ApacheBench(env.httpPort, "/hello.php");
    Report(state, load);
}

} // namespace

// Iterations(3) runs exactly three ab passes per benchmark, so each reported time is one pass of
// 4000 requests, in milliseconds.
BENCHMARK(BM_PhpPageThroughInstall)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhpPageThroughHandRunFastCgi)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
