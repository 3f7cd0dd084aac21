#pragma once

#include "core/common/FdWatchHost.h"
#include "core/common/MessageSink.h"
#include "core/servers/ServerEventSources.h"
#include "core/system/HostNetwork.h"
#include "core/system/Processes.h"
#include "core/system/SystemHandles.h"

namespace hvx {

// What a server object works with. The program builds one from the platform layer;
// tests build one from the real POSIX pieces or from fakes.
struct ServerContext {
    SystemHandles& handles;
    Processes& processes;
    HostNetwork& network;
    MessageSink* messages = nullptr; // plain message boxes (a stop the server refused)
    // Where the servers' kernel events come from and the loop that watches them; without
    // either, the 700 ms poll alone follows the servers.
    ServerEventSources* events = nullptr;
    FdWatchHost* fdWatch = nullptr;
};

} // namespace hvx
