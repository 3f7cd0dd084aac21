#pragma once

#include "core/servers/ServerFailure.h"
#include "core/servers/ServerState.h"

#include <optional>
#include <string>
#include <string_view>

namespace hvx {

// What a running monitor tells about one of its servers.
struct ServerStatus {
    int state = -1;              // a ServerState, -1 when unknown
    bool serviceMode = false;    // run by the user's service manager, not as our child
    bool restartPending = false; // stopped on purpose, to be started again
    std::string address;         // where it answers: "http://127.0.0.1:8080/", "127.0.0.1:3306"
    // Failures of this server the monitor has recorded (a refused start or stop), and the
    // last one's reason on one line: a command line compares the count before and after
    // its command to know whether the reason is about it.
    unsigned failures = 0;
    std::string failure{};
    // The process the monitor watches for it (0: none, or an earlier monitor that does not
    // say): a restart that came and went between two questions shows as a new one.
    int pid = 0;
    // The last failure's kind (ServerFailureKindWord; empty without one), and whether it
    // still stands: the server has not run, nor been started again, since.
    std::string failureKind{};
    bool failureStands = false;
    // What a Starting or Stopping server says it is doing ("Shutdown in progress").
    std::string detail{};
};

// The answer to a status request over the single-instance channel: one line of
// tab-separated "key=value" fields, so later fields can be added without breaking
// older readers.
struct MonitorStatus {
    ServerStatus apache;
    ServerStatus mysql;
    int pid = 0;            // the monitor's process id
    bool headless = false;  // a monitor without windows
    std::string installDir; // the install directory the monitor speaks for
    // Messages the monitor has shown so far, and the last one (on one line): the reason
    // of a refused start, for the command line to repeat.
    unsigned messages = 0;
    std::string lastMessage;

    std::string Format() const;
    static std::optional<MonitorStatus> Parse(std::string_view line);
};

// "Running", "Stopped", "Starting", "Stopping", "unknown".
std::string_view ServerStateWord(int state);

// One line for one server, as the headless monitor and the command line print it:
// "apache: Running on http://127.0.0.1:8080/", "mysql: Stopped", and with what a server
// on its way says: "mysql: Stopping (Shutdown in progress)".
std::string ServerStateLine(std::string_view server, const ServerStatus& status);

// A failure's kind as one fixed word for scripts: "port-taken", "program-missing",
// "no-rights", "config-broken", "ended-at-start", "stop-refused", "other"; empty for None.
std::string_view ServerFailureKindWord(ServerFailure::Kind kind);

// The line --status prints for a server whose last failure still stands, else empty:
// "apache failure: port-taken: Apache port error: Port 8080 is in use by nginx (pid 812)".
std::string ServerFailureLine(std::string_view server, const ServerStatus& status);

} // namespace hvx
