/*
 * Bounded waits that bring a monitor's servers down at exit. WaitWhileStopping polls every server
 * until none is Stopping. FinishServersForExit uses it first, then moves on to the console servers
 * whose process still lives: it ends them politely, then by force, with a bounded wait after each,
 * and returns those that survived. Every check calls PollStatus first, so the states stay current
 * while waiting.
 */
#include "core/servers/ServerStopWait.h"

namespace hvx {

bool WaitWhileStopping(std::initializer_list<CServerControl*> servers, Processes& processes,
                       unsigned timeoutMs, unsigned stepMs) {
    // A step of 0 would never add to `waited`, so the timeout would never be reached.
    if (stepMs == 0)
        stepMs = 1;
    unsigned waited = 0;
    while (true) {
        bool stopping = false;
        for (CServerControl* s : servers) {
            if (!s)
                continue;
            s->PollStatus();
            stopping = stopping || s->GetState() == Stopping;
        }
        if (!stopping)
            return true;
        // The timeout is checked only after a fresh poll, so it may overshoot by up to one step:
        // with 250 ms and steps of 100, the last check happens at 300.
        if (waited >= timeoutMs)
            return false;
        processes.Sleep(stepMs);
        waited += stepMs;
    }
}

namespace {

// "apache" for HVX_APACHE, "mysql" for HVX_MYSQL: the names the monitor's output uses.
std::string Label(const CServerControl& server) {
    std::string name = server.GetName();
    // Only a leading HVX_ is cut and only ASCII capitals are lowered: HVX_MYSQL gives mysql, and a
    // name without the prefix is just lowercased.
    if (name.rfind("HVX_", 0) == 0)
        name.erase(0, 4);
    for (char& c : name)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return name;
}

// Still has a console process of its own that lives.
bool ConsoleProcessLives(CServerControl& server, Processes& processes) {
    if (server.IsServiceMode())
        return false;
    server.PollStatus();
    const int pid = server.GetProcessInfo().processId;
    // All three must hold: a server the poll calls Stopped, or one without a pid, counts as ended
    // without asking the system.
    return server.GetState() != Stopped && pid != 0 && processes.IsProcessAlive(pid);
}

// Waits until none of `servers` has a live console process, at most `timeoutMs`.
bool WaitForConsoleEnds(const std::vector<CServerControl*>& servers, Processes& processes,
                        unsigned timeoutMs, unsigned stepMs) {
    for (unsigned waited = 0;; waited += stepMs) {
        bool any = false;
        for (CServerControl* s : servers)
            any = ConsoleProcessLives(*s, processes) || any;
        if (!any)
            return true;
        if (waited >= timeoutMs)
            return false;
        processes.Sleep(stepMs);
    }
}

} // namespace

std::vector<std::string> FinishServersForExit(std::initializer_list<CServerControl*> list,
                                              Processes& processes, const ExitStopLimits& limits,
                                              const std::function<void(std::string_view)>& note) {
    const unsigned step = limits.stepMs == 0 ? 1 : limits.stepMs;
    std::vector<CServerControl*> servers;
    for (CServerControl* s : list)
        if (s)
            servers.push_back(s);
    auto say = [&](const std::string& text) {
        if (note)
            note(text);
    };
    // The stops asked for: a server on its way down gets the whole graceful bound; one
    // that refused (back to Running) is not waited for.
    WaitWhileStopping(list, processes, limits.gracefulMs, step);

    // The first round ends processes politely and waits the terminate bound. The second ends the
    // survivors by force and waits the kill bound. A round that finds nothing alive returns at
    // once with no names.
    for (const bool force : {false, true}) {
        std::vector<CServerControl*> left;
        for (CServerControl* s : servers) {
            if (!ConsoleProcessLives(*s, processes))
                continue;
            const int pid = s->GetProcessInfo().processId;
            say(Label(*s) + " (pid " + std::to_string(pid) + ") " +
                (force ? "did not end on SIGTERM; ending it by force"
                       : "did not stop when asked; sending it SIGTERM"));
            processes.EndProcess(pid, force);
            left.push_back(s);
        }
        if (left.empty())
            return {};
        WaitForConsoleEnds(left, processes, force ? limits.killMs : limits.terminateMs, step);
    }
    std::vector<std::string> names;
    for (CServerControl* s : servers) {
        if (ConsoleProcessLives(*s, processes)) {
            names.push_back(Label(*s));
            say(Label(*s) + " (pid " + std::to_string(s->GetProcessInfo().processId) +
                ") is still running");
        }
    }
    return names;
}

} // namespace hvx
