/*
 * Stands in for the process, service manager and network layers: each fake records every request
 * in public fields and answers from other public fields that a test sets beforehand. A test fills
 * in the answers (createResult, alive, processList, states, ports), acts on a server object, then
 * reads the records (calls, ran, started, stopped, probed). FakeProcesses hands out rising pids
 * only to launches that ask for ProcessInfo, and a process counts as alive only while its pid is
 * in alive. FakeServiceManager moves a service only as far as a pending state; any later state is
 * set by the test.
 */
#pragma once

// Stand-ins for what cannot run here (a service manager) and recorders for what the
// server objects ask of the system, to check command lines and state rules.
#include "core/servers/CServerControl.h"
#include "core/system/HostNetwork.h"
#include "core/system/Processes.h"
#include "core/system/ServiceManager.h"
#include "core/system/WindowsCodes.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace hvx::test {

class FakeProcesses : public Processes {
public:
    // One recorded request; keptInfo says whether the caller asked for ids back, which alone
    // decides whether a pid was handed out.
    struct Call {
        std::string kind; // "CreateProcess" or "StartDetached"
        std::string commandLine;
        LaunchOptions options;
        bool keptInfo = false;
        bool show = false;
    };

    unsigned CreateProcess(const std::string& commandLine, const LaunchOptions& options,
                           ProcessInfo* info) override {
        // Recorded before the result check, so a failed launch still appears in calls.
        calls.push_back({"CreateProcess", commandLine, options, info != nullptr, false});
        // A non-zero createResult fails every launch with that code and hands out no pid.
        if (createResult != 0)
            return createResult;
        // Only a caller asking for ProcessInfo gets a pid: with nextPid 5000, that launch gets
        // 5000 as process and thread id, 5000 joins alive, and nextPid becomes 5001.
        if (info) {
            info->processId = nextPid;
            info->threadId = nextPid;
            alive.insert(nextPid);
            ++nextPid;
        }
        return 0;
    }
    unsigned StartDetached(const std::string& commandLine, bool show) override {
        calls.push_back({"StartDetached", commandLine, {}, false, show});
        return detachedResult;
    }
    bool IsProcessAlive(int pid) override {
        ++aliveQueries;
        // Liveness is only membership in alive, so a test ends a process by erasing its pid.
        return alive.count(pid) != 0;
    }
    // An entry that does not say whose it is or what it runs is this user's, running the
    // system program of its name (or the file its command line names in full).
    bool ListProcesses(std::vector<ProcessEntry>& out) override {
        ++listCalls;
        // Defaults are filled in on the copy, so processList keeps what the test wrote.
        out = processList;
        for (auto& e : out) {
            if (e.ownerId < 0)
                e.ownerId = kUserId;
            // Arguments {"/opt/x/Apache", ...} give exePath "/opt/x/Apache"; arguments {"apache2",
            // ...} with exeName "apache2" give "/usr/sbin/apache2", a program in the default trust
            // below.
            if (e.exePath.empty())
                e.exePath =
                    !e.arguments.empty() && !e.arguments[0].empty() && e.arguments[0][0] == '/'
                        ? e.arguments[0]
                        : "/usr/sbin/" + e.exeName;
        }
        return true;
    }
    // Records the request and answers runResult whatever program or timeout was given.
    ChildExit RunToEnd(const std::vector<std::string>& argv, unsigned timeoutMs) override {
        ran.push_back(argv);
        ranWithin = timeoutMs;
        return runResult;
    }
    std::vector<std::vector<std::string>> ran; // each program RunToEnd was asked to run
    unsigned ranWithin = 0;
    ChildExit runResult{0, ""};
    ProcessTrust ServerTrust() override { return trust; }
    int PathOwnerId(const std::string& path) override {
        const auto it = pathOwners.find(path);
        // -1 for any path string not registered exactly in pathOwners.
        return it == pathOwners.end() ? -1 : it->second;
    }
    std::map<std::string, int> pathOwners;

    static constexpr int kUserId = 1000;
    // Trusts this user and the two system server programs, the same paths ListProcesses fills in,
    // so entries that leave owner and path unset pass by default.
    ProcessTrust trust{kUserId, {}, {"/usr/sbin/apache2", "/usr/sbin/mariadbd"}};
    // Adds up the time asked instead of waiting, so tests run at once.
    void Sleep(unsigned ms) override { slept += ms; }

    std::vector<Call> calls;
    std::set<int> alive;
    std::vector<ProcessEntry> processList;
    unsigned createResult = 0;
    unsigned detachedResult = 0u;
    int nextPid = 5000;
    int aliveQueries = 0;
    int listCalls = 0;
    unsigned slept = 0;
};

class FakeServiceManager : public ServiceManager {
public:
    bool Connect() override {
        // Counted even when the manager is unavailable.
        ++connects;
        return available;
    }
    void Disconnect() override { ++disconnects; }
    bool Exists(const std::string& name) override { return states.count(name) != 0; }
    // Moves a known, not running service only to start pending; nothing moves it on, so a test
    // sets running itself.
    ServiceControlResult Start(const std::string& name) override {
        started.push_back(name);
        if (!states.count(name))
            return ServiceControlResult::Failed;
        if (states[name] == win::kServiceRunning)
            return ServiceControlResult::AlreadyInState;
        states[name] = win::kServiceStartPending;
        return ServiceControlResult::Done;
    }
    ServiceControlResult Stop(const std::string& name) override {
        stopped.push_back(name);
        if (!states.count(name))
            return ServiceControlResult::Failed;
        if (states[name] == win::kServiceStopped)
            return ServiceControlResult::AlreadyInState;
        states[name] = win::kServiceStopPending;
        return ServiceControlResult::Done;
    }
    std::optional<unsigned> Query(const std::string& name) override {
        // failQuery fails every query, even for services that exist.
        if (failQuery || !states.count(name))
            return std::nullopt;
        return states[name];
    }
    std::optional<unsigned> StartType(const std::string& name) override {
        auto it = startTypes.find(name);
        if (it == startTypes.end())
            return std::nullopt;
        return it->second;
    }

    bool available = true;
    bool failQuery = false;
    std::map<std::string, unsigned> states;
    std::map<std::string, unsigned> startTypes;
    std::vector<std::string> started;
    std::vector<std::string> stopped;
    int connects = 0;
    int disconnects = 0;
};

class FakeNetwork : public HostNetwork {
public:
    PortStatus ProbePort(int port) override {
        probed.push_back(port);
        auto it = ports.find(port);
        // Checked after the lookup, so 0 or 70000 is Invalid even when listed; an unlisted valid
        // port is Free.
        if (port <= 0 || port > 65535)
            return PortStatus::Invalid;
        return it == ports.end() ? PortStatus::Free : it->second;
    }
    PortOwner FindPortOwner(int) override { return {}; }
    std::string GetLocalIpAddress() override { return "10.0.0.1"; }

    std::map<int, PortStatus> ports;
    std::vector<int> probed;
};

// Counts the ends a server reports without being asked (SetEndListener).
class RecordingOwner {
public:
    void Listen(CServerControl& server) {
        // The listener keeps this pointer, so the owner must outlive every call of it.
        server.SetEndListener([this] { ++ends; });
    }
    std::size_t ends = 0;
};

} // namespace hvx::test
