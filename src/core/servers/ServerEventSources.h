#pragma once

#include "core/servers/ServerEventSource.h"

#include <memory>
#include <string>
#include <vector>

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

    // The entries of a folder (htdocs/): FileReady when one appears (made, renamed or linked
    // in), FileRemoved when one goes (removed or renamed away), `text` naming it; for the
    // subfolders WatchSubfolders names, the same for their own entries, `text` being
    // "SUB/ENTRY". An event with an empty `text` means anything may have changed (the
    // system dropped events, or the folder itself went).
    class FolderWatchSource : public ServerEventSource {
    public:
        // Replaces the watched subfolders (names of entries of the folder; links followed).
        virtual void WatchSubfolders(const std::vector<std::string>& names) = 0;
    };
    virtual std::unique_ptr<FolderWatchSource> WatchFolder(const std::string& path) {
        (void)path;
        return nullptr;
    }
};

} // namespace hvx
