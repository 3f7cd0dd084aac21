#include "core/headless/MonitorClient.h"

#include "core/monitor/MonitorCommands.h"

#include <vector>

namespace hvx {

namespace {

constexpr std::string_view kStatusRequest = "status";
constexpr std::string_view kUnknownRequest = "error unknown request";

} // namespace

struct MonitorClient::Job {
    std::string name; // "apache" / "mysql"
    bool apache = true;
    MonitorRunMode goal = MonitorRunMode::Start;
    bool sent = false;     // our command went out
    bool seenDown = false; // a restart has passed through Stopping or Stopped
    bool done = false;
    bool failed = false;
    std::string why{};           // set when failed
    unsigned failuresBefore = 0; // the server's failures the monitor had recorded before
    int pidBefore = 0;           // the server's process before our command (0: unknown)

    int StartStopCommand() const {
        return apache ? kCommandApacheStartStop : kCommandMysqlStartStop;
    }
    int RestartCommand() const { return apache ? kCommandApacheRestart : kCommandMysqlRestart; }
};

std::optional<MonitorStatus> MonitorClient::QueryStatus() {
    const auto reply = m_host.Request(kStatusRequest, m_limits.requestMs);
    if (!reply)
        return std::nullopt;
    return MonitorStatus::Parse(*reply);
}

std::optional<MonitorStatus> MonitorClient::QueryStatusUntil(std::uint64_t end) {
    for (;;) {
        if (auto status = QueryStatus())
            return status;
        // No answer in time is not the monitor's end: it may be busy for a moment. Only
        // a monitor that no longer takes a connection has gone.
        if (!m_host.Connect(m_limits.connectMs)) {
            m_lost = true;
            return std::nullopt;
        }
        if (m_host.NowMs() >= end)
            return std::nullopt;
    }
}

bool MonitorClient::SendCommand(int command) {
    // A monitor of an earlier release knows only the plain command id.
    if (!m_plainIds) {
        const auto reply = m_host.Request("cli " + std::to_string(command), m_limits.requestMs);
        if (!reply || *reply != kUnknownRequest)
            return reply && *reply == "ok";
        m_plainIds = true;
    }
    const auto reply = m_host.Request(std::to_string(command), m_limits.requestMs);
    return reply && *reply == "ok";
}

bool MonitorClient::Step(Job& job, const ServerStatus& s) {
    if (job.done || job.failed)
        return true;
    auto send = [&](int command) {
        if (!SendCommand(command)) {
            job.failed = true;
            job.why = "the monitor did not take the command";
            return;
        }
        job.sent = true;
    };
    switch (job.goal) {
    case MonitorRunMode::Start:
        if (s.state == Running) {
            job.done = true;
        } else if (s.state == Stopped && !s.restartPending) {
            // The start command sets Starting at once; Stopped after it means the start
            // was refused or the server ended again.
            if (job.sent) {
                job.failed = true;
                job.why = "did not start";
            } else {
                send(job.StartStopCommand());
            }
        }
        break;
    case MonitorRunMode::Stop:
        if (s.state == Stopped && !s.restartPending) {
            job.done = true;
        } else if (s.state == Running) {
            // The stop command sets Stopping at once; still Running after it means the
            // server refused to stop.
            if (job.sent) {
                job.failed = true;
                job.why = "did not stop";
            } else {
                send(job.StartStopCommand());
            }
        }
        break;
    case MonitorRunMode::Restart:
        if (job.sent && s.state != Running)
            job.seenDown = true;
        if (s.state == Running) {
            // A server that answers from a new process has restarted, even when the whole
            // restart fell between two questions (server events make it that quick). One
            // that refused to stop says so with a new failure; until then, wait (bounded).
            const bool renewed =
                job.sent && s.pid != 0 && job.pidBefore != 0 && s.pid != job.pidBefore;
            if (job.seenDown || renewed) {
                job.done = true;
            } else if (job.sent) {
                if (s.failures > job.failuresBefore) {
                    job.failed = true;
                    job.why = "did not stop for the restart";
                }
            } else {
                send(job.RestartCommand());
            }
        } else if (s.state == Stopped && !s.restartPending) {
            // A stopped server is simply started; Stopped with no restart pending after
            // our command means the start failed.
            if (job.sent) {
                job.failed = true;
                job.why = "did not start again";
            } else {
                send(job.StartStopCommand());
                job.seenDown = true;
            }
        }
        break;
    default:
        job.done = true;
        break;
    }
    return job.done || job.failed;
}

int MonitorClient::Watch() {
    const auto reply = m_host.Request("watch", m_limits.requestMs);
    if (!reply) {
        m_host.PrintError("Halvex5: the running monitor does not answer");
        return kExitNotReached;
    }
    if (*reply != "ok") {
        // A monitor of an earlier release cannot be watched.
        m_host.PrintError("Halvex5: the running monitor cannot be watched (" + *reply +
                          "); end it and start it again");
        return kExitNotReached;
    }
    for (;;) {
        std::string line;
        switch (m_host.ReadLine(m_limits.stateMs, line)) {
        case MonitorClientHost::LineWait::Line:
            m_host.Print(line);
            break;
        case MonitorClientHost::LineWait::Timeout:
            break; // nothing changed: go on watching
        case MonitorClientHost::LineWait::Closed:
            m_host.PrintError("Halvex5: the monitor has ended");
            return kExitNoMonitor;
        }
    }
}

int MonitorClient::Run(const MonitorCommandLine& commandLine) {
    if (!m_host.Connect(m_limits.connectMs)) {
        if (commandLine.mode != MonitorRunMode::Start) {
            m_host.PrintError("Halvex5: no monitor runs for this install directory; start one with "
                              "'Halvex5', 'Halvex5 --headless' or 'Halvex5 --start all'");
            return kExitNoMonitor;
        }
        std::string error;
        if (!m_host.LaunchHeadless(m_launchLog, error)) {
            m_host.PrintError("Halvex5: cannot start a monitor: " + error);
            return kExitNotReached;
        }
        m_host.Print("Started a monitor without windows; its output goes to " + m_launchLog);
        const std::uint64_t end = m_host.NowMs() + m_limits.launchMs;
        bool connected = false;
        while (!connected && m_host.NowMs() < end) {
            connected = m_host.Connect(m_limits.pollMs * 2);
            if (!connected)
                m_host.Sleep(m_limits.pollMs);
        }
        if (!connected) {
            m_host.PrintError("Halvex5: the monitor started in the background does not answer; "
                              "see " +
                              m_launchLog);
            return kExitNotReached;
        }
    }

    if (commandLine.mode == MonitorRunMode::Watch)
        return Watch();
    auto status = QueryStatus();
    if (!status) {
        m_host.PrintError("Halvex5: the running monitor does not answer");
        return kExitNotReached;
    }
    if (commandLine.mode == MonitorRunMode::Status) {
        m_host.Print(ServerStateLine("apache", status->apache));
        m_host.Print(ServerStateLine("mysql", status->mysql));
        // A failure that still stands, its kind a fixed word for scripts beside its text.
        for (const auto& [name, server] :
             {std::pair{"apache", &status->apache}, std::pair{"mysql", &status->mysql}}) {
            if (const std::string line = ServerFailureLine(name, *server); !line.empty())
                m_host.Print(line);
        }
        if (!status->installDir.empty())
            m_host.Print("monitor: " + status->installDir + " (pid " + std::to_string(status->pid) +
                         ", " + (status->headless ? "without windows" : "with its window") + ")");
        return kExitDone;
    }

    std::vector<Job> jobs;
    if (commandLine.target != ServerTarget::Mysql)
        jobs.push_back(Job{"apache", true, commandLine.mode});
    if (commandLine.target != ServerTarget::Apache)
        jobs.push_back(Job{"mysql", false, commandLine.mode});
    for (Job& job : jobs) {
        job.failuresBefore = (job.apache ? status->apache : status->mysql).failures;
        job.pidBefore = (job.apache ? status->apache : status->mysql).pid;
        // Also when the server is already as asked: a stop must not be undone by the
        // auto-start of a monitor that has just started. (An earlier monitor does not
        // know the request; it has nothing to hold then.)
        m_host.Request("hold " + job.name, m_limits.requestMs);
    }

    const unsigned messagesBefore = status->messages;
    const std::uint64_t end = m_host.NowMs() + m_limits.stateMs;
    bool timedOut = false;
    for (;;) {
        bool finished = true;
        for (Job& job : jobs)
            finished &= Step(job, job.apache ? status->apache : status->mysql);
        if (finished)
            break;
        if (m_host.NowMs() >= end) {
            timedOut = true;
            break;
        }
        m_host.Sleep(m_limits.pollMs);
        auto next = QueryStatusUntil(end);
        if (!next) {
            if (m_lost) {
                m_host.PrintError("Halvex5: the monitor ended before the servers were done");
                return kExitNotReached;
            }
            timedOut = true;
            break;
        }
        status = std::move(next);
    }

    int code = kExitDone;
    for (const Job& job : jobs) {
        const ServerStatus& s = job.apache ? status->apache : status->mysql;
        m_host.Print(ServerStateLine(job.name, s));
        if (job.done)
            continue;
        code = kExitNotReached;
        const unsigned seconds = m_limits.stateMs / 1000;
        if (job.failed && s.failures > job.failuresBefore && !s.failure.empty())
            m_host.PrintError(job.name + ": " + job.why + ": " + s.failure);
        else if (job.failed && status->messages > messagesBefore && !status->lastMessage.empty())
            m_host.PrintError(job.name + ": " + job.why + ": " + status->lastMessage);
        else if (job.failed)
            m_host.PrintError(job.name + ": " + job.why + "; the reason is in " +
                              (!status->headless      ? std::string("the monitor's window")
                               : !m_launchLog.empty() ? m_launchLog
                                                      : std::string("the monitor's output")));
        else if (timedOut && s.failures > job.failuresBefore && !s.failure.empty())
            m_host.PrintError(job.name + ": still " + std::string(ServerStateWord(s.state)) +
                              " after " + std::to_string(seconds) + " s: " + s.failure);
        else
            m_host.PrintError(job.name + ": still " + std::string(ServerStateWord(s.state)) +
                              " after " + std::to_string(seconds) + " s");
    }
    return code;
}

} // namespace hvx
