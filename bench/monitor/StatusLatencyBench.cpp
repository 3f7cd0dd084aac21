// From the start button to "Running" in the window, against the server's own ready time
// (its port accepting connections), and from a kill -9 of the server to "Stopped" in the
// window. The real status window and controller, offscreen, on a fresh install directory
// with the real Apache and MariaDB; run by hand:
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_status_latency [RUNS] [--poll-only]
//
// --poll-only: without the servers' events, the 700 ms poll and the 1 s refresh alone.
#include "core/lang/LoadLangString.h"
#include "core/monitor/CMonitorController.h"
#include "core/monitor/MonitorCommands.h"
#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/PosixServerPlatform.h"
#include "ui/common/QtRequestRunner.h"
#include "ui/common/QtTimerHost.h"
#include "ui/monitor/CMonitorDlg.h"

#include "PortAccepts.h"
#include "TempInstallDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "ui/common/QtFdWatchHost.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs the event loop until `done` holds or `ms` pass; the elapsed ms of `clock`, or -1.
double LoopUntil(const std::function<bool()>& done, const QElapsedTimer& clock, int ms) {
    // The deadline is taken from the clock's elapsed time at the call, so `ms` counts from now,
    // while the returned value counts from the clock's start: with the clock at 1200 ms and ms =
    // 5000, the loop gives up once it reads 6200 ms.
    const qint64 end = clock.elapsed() + ms;
    while (clock.elapsed() < end) {
        // Up to 1 ms of pending events per pass lets timers, fd watches and label updates run
        // before `done` is checked again.
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (done())
            return static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // Sleeping 0.5 ms between passes keeps the loop from spinning a core while it waits.
        QThread::usleep(500);
    }
    // Callers read a negative result as no measurement.
    return -1;
}

// Takes a copy, so callers' vectors stay in run order; for an even count it picks the upper
// middle: {4,1,3,2} sorts to {1,2,3,4} and index 2 gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int runs = 5;
    bool pollOnly = false;
    // Any argument other than --poll-only is taken as the run count, and a non-number gives atoi's
    // 0, raised to 1 by std::max.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--poll-only") == 0)
            pollOnly = true;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    hvx::test::TempInstallDir inst;
    if (!inst.Ok()) {
        std::fprintf(stderr, "%s\n", inst.Error().c_str());
        return 1;
    }
    // The INI written below has autostart and update flags off, so each run starts its server
    // itself through OnCommand.
    const int closed = hvx::test::TempInstallDir::FreePort();
    std::ofstream(inst.Path("Halvex5.ini"))
        << "[Halvex]\nLANG=LANG_EN\nVERSION=200601230\nAUTO_START_APACHE=N\n"
           "AUTO_START_MYSQL=N\nAUTO_START_UPDATE=N\nUPDATE_URL=http://127.0.0.1:"
        << closed << "\n[MYSQL]\nMYSQL_ROOT_PASS=tamborel\n"
        << "MYSQL_OPTION_STR=--language=korean --skip-innodb --skip-bdb\n"
        << "[DDNS]\nDDNS_AUTO_UPDATE=N\n";
    // Done before the window and the LoadLangString calls below, whose running/stopped texts are
    // compared literally with the label text.
    hvx::SetLangInstallDir(inst.Dir());

    hvx::PosixServerPlatform platform;
    hvx::QtTimerHost statusTimer;
    hvx::CServerControl::StartStatusTimer(statusTimer);
    hvx::QtFdWatchHost serverEvents;
    // Under --poll-only fdWatch stays unset, so state changes can only be seen by polling.
    if (!pollOnly)
        platform.Context().fdWatch = &serverEvents;
    hvx::CurlHttpTransport http;
    hvx::CApacheServer apache(platform.Context(), inst.Dir());
    hvx::CMySQLServer mysql(platform.Context(), inst.Dir());
    hvx::CMonitorDlg window;
    hvx::QtTimerHost timers;
    hvx::QtRequestRunner requests;
    hvx::CMonitorController controller(hvx::MonitorParts{
        inst.Dir(), std::string(), apache, mysql, timers, platform.Shell(), platform.Processes(),
        platform.Network(), http, requests, window, platform.Handles().HasServiceManager()});
    // A failed initialisation ends the benchmark with exit code 1 before any run.
    if (!controller.OnInitDialog())
        return 1;
    window.show();
    // A server killed this soon after its start is reported as a failed start, in a box
    // of its own: closed at once, it would hold up the loop otherwise.
    QTimer closeBoxes;
    // Every 100 ms whatever modal box is active gets closed, whichever server raised it.
    QObject::connect(&closeBoxes, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    closeBoxes.start(100);

    const std::string running = hvx::LoadLangString(hvx::kStringRunning);
    const std::string stopped = hvx::LoadLangString(hvx::kStringStopped);
    struct Server {
        const char* name;
        int button;
        int label;
        int port;
    };
    // One pass per server; the button id also selects which server object is killed and which
    // label is watched.
    for (const Server& s : {Server{"Apache", hvx::kCommandApacheStartStop, hvx::kControlApacheState,
                                   inst.ApachePort()},
                            Server{"MariaDB", hvx::kCommandMysqlStartStop, hvx::kControlMysqlState,
                                   inst.MysqlPort()}}) {
        auto* label = qobject_cast<QLabel*>(window.Control(s.label));
        // Apache is cast to the base type so that both arms of the conditional share one type and
        // mysql converts to it.
        hvx::CServerControl& server = s.button == hvx::kCommandApacheStartStop
                                          ? static_cast<hvx::CServerControl&>(apache)
                                          : mysql;
        std::vector<double> ready, shown, gap, death;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            // Atomic because the watcher thread writes it while the main thread reads it in
            // LoopUntil.
            std::atomic<double> readyMs{-1};
            std::atomic<bool> stop{false};
            clock.start();
            // Checks the port about once per millisecond and records the first accepting
            // connection on the same clock that was started before the button press.
            std::thread watcher([&] {
                while (!stop) {
                    if (hvx::test::PortAccepts(s.port)) {
                        readyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            controller.OnCommand(s.button);
            const double shownMs =
                LoopUntil([&] { return label->text().toStdString() == running; }, clock, 60000);
            // The label may read Running before the port accepts; waiting up to 5 s more still
            // catches the ready time, and the gap then comes out negative.
            LoopUntil([&] { return readyMs >= 0; }, clock, 5000);
            stop = true;
            watcher.join();
            if (std::getenv("HALVEX_BENCH_EACH"))
                std::printf("  %s run %d: ready %.0f ms, shown %.0f ms\n", s.name, run,
                            readyMs.load(), shownMs);
            // A run counts only with both times: ready 850 ms and shown 1400 ms give a gap of 550
            // ms.
            if (shownMs >= 0 && readyMs >= 0) {
                ready.push_back(readyMs);
                shown.push_back(shownMs);
                gap.push_back(shownMs - readyMs);
            }
            // Kill it and wait until the window says Stopped.
            const int pid = server.GetProcessInfo().processId;
            // The kill is timed only when the server has a process and the window shows Running;
            // otherwise the button is pressed again, and the wait below covers both paths.
            if (pid > 0 && label->text().toStdString() == running) {
                QElapsedTimer killed;
                // A separate timer, started just before the signal, so the death time counts from
                // the kill and not from the start.
                killed.start();
                ::kill(pid, SIGKILL);
                const double stoppedMs = LoopUntil(
                    [&] { return label->text().toStdString() == stopped; }, killed, 60000);
                if (stoppedMs >= 0)
                    death.push_back(stoppedMs);
            } else {
                controller.OnCommand(s.button);
            }
            // The next run begins only once the window says Stopped and the port refuses
            // connections.
            LoopUntil(
                [&] {
                    return label->text().toStdString() == stopped &&
                           !hvx::test::PortAccepts(s.port);
                },
                clock, 60000);
            // The condition is never true, so this is a plain 500 ms pause that still serves
            // events.
            LoopUntil([] { return false; }, clock, 500);
        }
        // Sorted so that back() is the maximum and p95 can index directly.
        std::sort(gap.begin(), gap.end());
        std::sort(death.begin(), death.end());
        auto p95 = [](const std::vector<double>& v) {
            // Nearest rank, ceil(0.95·n) − 1: for n = 5, (475 + 99) / 100 − 1 = 4, the largest;
            // for n = 20 it gives index 18.
            return v.empty() ? -1.0 : v[std::min(v.size() - 1, (v.size() * 95 + 99) / 100 - 1)];
        };
        std::printf("%s%s (median of %zu): port ready %.0f ms, \"Running\" shown %.0f ms, "
                    "shown after ready %.0f ms (p95 %.0f ms, max %.0f ms); kill -9 to "
                    "\"Stopped\" shown %.0f ms (p95 %.0f ms, max %.0f ms)\n",
                    s.name, pollOnly ? " [poll only]" : "", gap.size(), Median(ready),
                    Median(shown), Median(gap), p95(gap), gap.empty() ? -1.0 : gap.back(),
                    Median(death), p95(death), death.empty() ? -1.0 : death.back());
    }
    // Shuts down through the controller before main returns.
    controller.Quit(0);
    return 0;
}
