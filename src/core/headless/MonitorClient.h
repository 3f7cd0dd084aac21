#pragma once

#include "core/headless/MonitorCommandLine.h"
#include "core/headless/MonitorStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hvx {

// What the command line needs from the world: the channel to the running monitor, a
// clock, a way to start a monitor without windows, and the terminal.
class MonitorClientHost {
public:
    virtual ~MonitorClientHost() = default;

    // Connects to the monitor of this install directory; false when none answers within
    // `timeoutMs`. A new call replaces the connection.
    virtual bool Connect(unsigned timeoutMs) = 0;
    // Sends one request line; the reply line without its line end, or nothing when the
    // monitor does not answer in time (the connection is then dropped) or has gone.
    virtual std::optional<std::string> Request(std::string_view line, unsigned timeoutMs) = 0;
    // Starts "Halvex5 --headless" in the background, detached from this terminal, its
    // output appended to `logPath`; false with the reason in `error`.
    virtual bool LaunchHeadless(std::string& logPath, std::string& error) = 0;

    virtual std::uint64_t NowMs() = 0;
    virtual void Sleep(unsigned ms) = 0;

    // Waits up to `timeoutMs` for a line the monitor sends on its own (after "watch"):
    // Line with `line` set, Timeout, or Closed when the monitor has gone.
    enum class LineWait { Line, Timeout, Closed };
    virtual LineWait ReadLine(unsigned timeoutMs, std::string& line) {
        (void)timeoutMs;
        (void)line;
        return LineWait::Closed;
    }

    virtual void Print(std::string_view line) = 0;      // standard output, one line
    virtual void PrintError(std::string_view line) = 0; // standard error, one line
};

// --watch: asks the running monitor to "watch" and prints each line it sends (the state of
// both servers first, then each change) until the monitor ends or the user interrupts.
// --status, --start, --stop and --restart: sends the command ids of the window's buttons
// to the running monitor and waits (bounded) until each server named has reached the
// state asked for. Returns the exit code (kExitDone, kExitNotReached, kExitNoMonitor).
class MonitorClient {
public:
    struct Limits {
        unsigned connectMs = 1000; // to reach a running monitor
        unsigned requestMs = 5000; // for one reply
        unsigned launchMs = 20000; // for a monitor started in the background to answer
        unsigned stateMs = 60000;  // for the servers to reach their new state
        unsigned pollMs = 100;     // between two status requests
    };

    explicit MonitorClient(MonitorClientHost& host) : m_host(host) {}
    MonitorClient(MonitorClientHost& host, Limits limits) : m_host(host), m_limits(limits) {}

    int Run(const MonitorCommandLine& commandLine);

private:
    struct Job;

    int Watch();
    std::optional<MonitorStatus> QueryStatus();
    // The status, asked again (on a new connection) while the monitor takes connections
    // but misses a reply, until `end`; nothing when it has gone (m_lost) or time is up.
    std::optional<MonitorStatus> QueryStatusUntil(std::uint64_t end);
    bool SendCommand(int command);
    // Moves one server toward its goal: sends a command when one is due, and marks the
    // job done or failed from the state the monitor reports.
    bool Step(Job& job, const ServerStatus& status);

    MonitorClientHost& m_host;
    Limits m_limits;
    std::string m_launchLog;
    bool m_plainIds = false; // the monitor does not know "cli N"
    bool m_lost = false;     // the monitor stopped taking connections
};

} // namespace hvx
