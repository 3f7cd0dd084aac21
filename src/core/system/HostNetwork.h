#pragma once

#include <string>

namespace hvx {

enum class PortStatus {
    Free,   // a server could listen on it now
    InUse,  // another socket holds it
    Denied, // this user may not listen on it (a privileged port)
    Invalid // not a port number
};

// Who holds a listening port.
struct PortOwner {
    int processId = 0; // 0 when the socket's process cannot be seen
    std::string name;  // process name, empty when unknown
};

class HostNetwork {
public:
    virtual ~HostNetwork() = default;

    // Tries to bind the port on the address the web server listens on.
    virtual PortStatus ProbePort(int port) = 0;
    bool IsPortInUse(int port) { return ProbePort(port) == PortStatus::InUse; }

    // The process listening on the port; processId 0 and an empty name when none is found.
    virtual PortOwner FindPortOwner(int port) = 0;

    // The first address the resolver lists for this host's name, dotted; "0" on failure.
    virtual std::string GetLocalIpAddress() = 0;
};

} // namespace hvx
