// Sites, as a user meets them, on the real program: the headless monitor of a fresh install
// directory runs Apache, and the figures are taken from outside with plain HTTP requests.
//
//   1. A folder made in htdocs/ until its first page answers at NAME.localhost (every
//      sample: mkdir, index.html written, then a request every 2 ms): p50, p95, max.
//   2. With 500 sites: a burst of 500 folders until the last one answers, then one more
//      folder at a time (the whole pass: scan, write, syntax test, graceful reload) and
//      its parts run alone (Apache's syntax test, and its graceful restart until a new site
//      answers).
//   3. A page request to a site against one to 127.0.0.1, side by side: ApacheBench
//      (keep-alive, 8 at once) on the same bytes, before any site and with 500 sites.
//
//   sites_bench [samples]      (default 40)
#include "ChildProcess.h"
#include "TempDir.h"
#include "TempInstallDir.h"
#include "servers_HttpGet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace hvx;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Spread {
    double p50 = 0, p95 = 0, max = 0;
};

Spread SpreadOf(std::vector<double> ms) {
    Spread s;
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))];
    };
    s.p50 = at(0.50);
    s.p95 = at(0.95);
    s.max = ms.back();
    return s;
}

std::string Run(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, pipe))
        out += chunk;
    pclose(pipe);
    return out;
}

void Page(const std::string& folder, const std::string& body) {
    fs::create_directories(folder);
    std::ofstream(folder + "/index.html") << body;
    fs::permissions(folder, fs::perms::all, fs::perm_options::add);
}

// Polls the site every 2 ms until it answers with `body`; the time since `start`, or -1.
double UntilAnswered(int port, const std::string& host, const std::string& body,
                     Clock::time_point start) {
    while (MsSince(start) < 10000) {
        if (test::HttpGet(port, "/", 1000, host).body == body)
            return MsSince(start);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

struct Load {
    double requestsPerSecond = 0;
    double meanMs = 0;
    int failed = -1;
    std::string failures; // ab's breakdown: "(Connect: 0, Receive: 0, Length: 0, ...)"
};

Load ApacheBench(int port, const std::string& host) {
    const std::string out = Run("ab -k -q -c 8 -n 5000 -H 'Host: " + host +
                                "' http://127.0.0.1:" + std::to_string(port) + "/ 2>&1");
    Load load;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Requests per second:\s+([0-9.]+))")))
        load.requestsPerSecond = std::stod(m[1]);
    if (std::regex_search(out, m, std::regex(R"(Time per request:\s+([0-9.]+) \[ms\] \(mean\))")))
        load.meanMs = std::stod(m[1]);
    if (std::regex_search(out, m, std::regex(R"(Failed requests:\s+([0-9]+))")))
        load.failed = std::stoi(m[1]);
    if (std::regex_search(out, m, std::regex(R"(\n\s+(\(Connect:[^)]*\)))")))
        load.failures = m[1];
    return load;
}

// Alternating runs (the machine's other load falls on both alike); the medians.
void SideBySide(int port, const char* when, const std::string& siteHost) {
    constexpr int kRounds = 5;
    std::vector<double> localRate, siteRate, localMs, siteMs;
    int failed = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Load local = ApacheBench(port, "127.0.0.1");
        const Load site = ApacheBench(port, siteHost);
        localRate.push_back(local.requestsPerSecond);
        localMs.push_back(local.meanMs);
        siteRate.push_back(site.requestsPerSecond);
        siteMs.push_back(site.meanMs);
        failed += std::max(0, local.failed) + std::max(0, site.failed);
        for (const Load* l : {&local, &site}) {
            if (l->failed > 0)
                std::printf("  (a round with %d failed: %s)\n", l->failed, l->failures.c_str());
        }
    }
    std::printf("  %-10s 127.0.0.1          median %6.0f req/s  %6.3f ms per request\n", when,
                SpreadOf(localRate).p50, SpreadOf(localMs).p50);
    std::printf("  %-10s %-18s median %6.0f req/s  %6.3f ms per request   (%d failed in all)\n",
                when, siteHost.c_str(), SpreadOf(siteRate).p50, SpreadOf(siteMs).p50, failed);
}

} // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    test::TempInstallDir inst;
    if (!inst.Ok()) {
        std::fprintf(stderr, "%s\n", inst.Error().c_str());
        return 1;
    }
    test::TempDir runtime("halvex-sites-bench");
    fs::permissions(runtime.Path(), fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(inst.Path("Halvex5.ini"))
        << "[Halvex]\nLANG=LANG_EN\nVERSION=200601230\nAUTO_TRAY=N\nAUTO_START_APACHE=Y\n"
           "AUTO_START_MYSQL=N\nAUTO_START_UPDATE=N\nUPDATE_URL=http://127.0.0.1:9\n"
           "HALVEXNET_URL=http://127.0.0.1:9\nDNIP_URL=http://127.0.0.1:9\n"
           "[MYSQL]\nMYSQL_ROOT_PASS=tamborel\n[DDNS]\nDDNS_AUTO_UPDATE=N\n";
    const int port = inst.ApachePort();
    const std::string htdocs = inst.Path("htdocs/");
    fs::permissions(htdocs, fs::perms::all, fs::perm_options::add);
    const std::string home = test::TempDir::Read(htdocs + "index.html");

    test::ChildProcess monitor({inst.Path("Halvex5"), "--headless"},
                               {"XDG_RUNTIME_DIR=" + runtime.Path(), "QT_QPA_PLATFORM="},
                               runtime.File("monitor.out"), runtime.File("monitor.out"));
    const auto started = Clock::now();
    while (test::HttpGet(port, "/", 500).status != 200) {
        if (MsSince(started) > 60000) {
            std::fprintf(stderr, "Apache did not start:\n%s\n",
                         test::TempDir::Read(runtime.File("monitor.out")).c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::printf("Request cost with one site (ab -k -c 8 -n 5000, the same page, 5 alternating "
                "rounds):\n");
    Page(htdocs + "same", home);
    UntilAnswered(port, "same.localhost", home, Clock::now());
    // The graceful restart's old workers finish their connections first.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    SideBySide(port, "1 site", "same.localhost");

    std::vector<double> firstPage;
    for (int i = 0; i < samples; ++i) {
        const std::string name = "new" + std::to_string(i);
        const auto start = Clock::now();
        Page(htdocs + name, name);
        const double ms = UntilAnswered(port, name + ".localhost", name, start);
        if (ms < 0) {
            std::fprintf(stderr, "%s never answered\n", name.c_str());
            return 1;
        }
        firstPage.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const Spread first = SpreadOf(firstPage);
    std::printf("\nFolder made -> first page at NAME.localhost (%d samples, few sites):\n"
                "  p50 %.0f ms   p95 %.0f ms   max %.0f ms\n",
                samples, first.p50, first.p95, first.max);

    const auto burst = Clock::now();
    for (int i = 0; i < 500; ++i)
        Page(htdocs + "site" + std::to_string(i), "site" + std::to_string(i));
    const double burstMs = UntilAnswered(port, "site499.localhost", "site499", burst);
    std::printf("\n500 folders made at once -> the last one answers: %.0f ms\n", burstMs);

    std::vector<double> passes;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "more" + std::to_string(i);
        const auto start = Clock::now();
        Page(htdocs + name, name);
        passes.push_back(UntilAnswered(port, name + ".localhost", name, start));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const Spread pass = SpreadOf(passes);
    std::printf("With %zu sites, one more folder -> its page (10 samples): p50 %.0f ms  p95 %.0f "
                "ms  max %.0f ms\n",
                std::size_t(500 + samples + 1), pass.p50, pass.p95, pass.max);

    const std::string apache = "'" + inst.Path("Server/Apache/Apache") + "'";
    std::vector<double> tests, reloads;
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        Run(apache + " -t 2>&1");
        tests.push_back(MsSince(start));
        // The graceful restart alone: sites.conf gets one more site by hand, served from a
        // folder inside a site's folder (which the monitor does not look at).
        const std::string conf = inst.Path("Server/Apache/conf/sites.conf");
        const std::string name = "hand" + std::to_string(i);
        Page(htdocs + "same/" + name, name);
        std::ofstream(conf, std::ios::app) << "<VirtualHost *:${HALVEX_PORT}>\n    ServerName "
                                           << name << ".localhost\n    DocumentRoot \"" << htdocs
                                           << "same/" << name << "\"\n</VirtualHost>\n";
        start = Clock::now();
        Run(apache + " -k restart 2>&1");
        reloads.push_back(UntilAnswered(port, name + ".localhost", name, start));
    }
    const Spread test = SpreadOf(tests);
    const Spread reload = SpreadOf(reloads);
    std::printf("  its parts: Apache's syntax test p50 %.0f ms (max %.0f); graceful restart until "
                "a new site answers p50 %.0f ms (max %.0f)\n",
                test.p50, test.max, reload.p50, reload.max);

    std::printf("\nRequest cost with %zu sites, side by side:\n", std::size_t(500 + samples + 1));
    Page(htdocs + "site250", home);
    UntilAnswered(port, "site250.localhost", home, Clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    SideBySide(port, "500 sites", "site250.localhost");

    monitor.Kill(SIGTERM);
    monitor.Wait(std::chrono::seconds(30));
    return 0;
}
