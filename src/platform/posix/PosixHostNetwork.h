#pragma once

#include "core/system/HostNetwork.h"

#include <string>

namespace hvx {

// Ports and addresses of this host. Port probes bind the address the web server
// listens on: by default every address, both IPv6 and IPv4 (as Apache's "Listen N").
class PosixHostNetwork : public HostNetwork {
public:
    // `listenAddress`: a numeric IPv4/IPv6 address, or empty for every address.
    explicit PosixHostNetwork(std::string listenAddress = {});

    PortStatus ProbePort(int port) override;
    PortOwner FindPortOwner(int port) override;
    std::string GetLocalIpAddress() override;

private:
    std::string m_listenAddress;
};

} // namespace hvx
