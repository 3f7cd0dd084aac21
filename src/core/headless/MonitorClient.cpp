#include "core/headless/MonitorClient.h"

#include "core/monitor/MonitorCommands.h"

#include <vector>

namespace hvx {

namespace {

constexpr std::string_view kStatusRequest = "status";

} // namespace

struct MonitorClient::Job {
    std::string name; // "apache" / "mysql"
    bool apache = true;
    MonitorRunMode goal = MonitorRunMode::Start;
    bool sent = false;     // our command went out
    bool seenDown = false; // a restart has passed through Stopping or Stopped
    bool done = false;
    bool failed = false;
    std::string why; // set when failed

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

bool MonitorClient::SendCommand(int command) {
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
            // The restart command sets Stopping at once; still Running right after it
            // means the server refused to stop.
            if (job.seenDown) {
                job.done = true;
            } else if (job.sent) {
                job.failed = true;
                job.why = "did not stop for the restart";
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

int MonitorClient::Run(const MonitorCommandLine& commandLine) {
    if (!m_host.Connect(m_limits.connectMs)) {
        if (commandLine.mode != MonitorRunMode::Start) {
            m_host.PrintError("Halvex5: no monitor runs for this user; start one with "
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

    auto status = QueryStatus();
    if (!status) {
        m_host.PrintError("Halvex5: the running monitor does not answer");
        return kExitNotReached;
    }
    if (commandLine.mode == MonitorRunMode::Status) {
        m_host.Print(ServerStateLine("apache", status->apache));
        m_host.Print(ServerStateLine("mysql", status->mysql));
        return kExitDone;
    }

    std::vector<Job> jobs;
    if (commandLine.target != ServerTarget::Mysql)
        jobs.push_back(Job{"apache", true, commandLine.mode, false, false, false, false, {}});
    if (commandLine.target != ServerTarget::Apache)
        jobs.push_back(Job{"mysql", false, commandLine.mode, false, false, false, false, {}});

    const unsigned messagesBefore = status->messages;
    const std::uint64_t end = m_host.NowMs() + m_limits.stateMs;
    for (;;) {
        bool finished = true;
        for (Job& job : jobs)
            finished &= Step(job, job.apache ? status->apache : status->mysql);
        if (finished || m_host.NowMs() >= end)
            break;
        m_host.Sleep(m_limits.pollMs);
        status = QueryStatus();
        if (!status) {
            m_host.PrintError("Halvex5: the monitor went away before the servers were done");
            return kExitNotReached;
        }
    }

    int code = kExitDone;
    for (const Job& job : jobs) {
        const ServerStatus& s = job.apache ? status->apache : status->mysql;
        m_host.Print(ServerStateLine(job.name, s));
        if (job.done)
            continue;
        code = kExitNotReached;
        if (job.failed && status->messages > messagesBefore && !status->lastMessage.empty())
            m_host.PrintError(job.name + ": " + job.why + ": " + status->lastMessage);
        else if (job.failed)
            m_host.PrintError(job.name + ": " + job.why + "; the reason is in " +
                              (!status->headless      ? std::string("the monitor's window")
                               : !m_launchLog.empty() ? m_launchLog
                                                      : std::string("the monitor's output")));
        else
            m_host.PrintError(job.name + ": still " + std::string(ServerStateWord(s.state)) +
                              " after " + std::to_string(m_limits.stateMs / 1000) + " s");
    }
    return code;
}

} // namespace hvx
