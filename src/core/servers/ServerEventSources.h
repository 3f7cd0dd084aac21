#pragma once

#include "core/servers/ServerEventSource.h"

#include <memory>
#include <string>

namespace hvx {

// Where the event sources for the servers come from: the platform layer makes them. Each
// returns nothing when the system cannot give that source; the 700 ms poll then covers it.
class ServerEventSources {
public:
    virtual ~ServerEventSources() = default;

    // ProcessEnded once the process `processId` has ended.
    virtual std::unique_ptr<ServerEventSource> WatchProcess(int processId) = 0;

    // FileReady when `path` is created or renamed into place, FileRemoved when it is
    // removed or renamed away (a watch on its folder; the file need not exist yet).
    virtual std::unique_ptr<ServerEventSource> WatchFile(const std::string& path) = 0;

    // A private socket for a server's readiness notes (READY=1, STOPPING=1, STATUS=...).
    // `address` gets the value of the NOTIFY_SOCKET variable to give that server. Notes
    // count only once AcceptSender names the process, and only from that process.
    class NotifySource : public ServerEventSource {
    public:
        virtual void AcceptSender(int processId) = 0;
    };
    virtual std::unique_ptr<NotifySource> OpenNotifySocket(std::string& address) = 0;
};

} // namespace hvx
