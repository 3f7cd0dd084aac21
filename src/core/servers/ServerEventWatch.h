#pragma once

#include "core/common/FdWatchHost.h"
#include "core/servers/ServerEventSources.h"

#include <functional>
#include <memory>
#include <string>

namespace hvx {

// The event sources of one server, each watched on the program's event loop: its main
// process, a file of its own (Apache's pid file), its readiness socket (MariaDB). Every
// event goes to the handler as it arrives. Without sources or a loop (tests, a system
// that lacks them) nothing is watched and the server's poll does all the work.
class ServerEventWatch {
public:
    using Handler = std::function<void(const ServerEvent&)>;

    ServerEventWatch(ServerEventSources* sources, FdWatchHost* host, Handler handler);
    ~ServerEventWatch();
    ServerEventWatch(const ServerEventWatch&) = delete;
    ServerEventWatch& operator=(const ServerEventWatch&) = delete;

    bool Available() const { return m_sources != nullptr && m_host != nullptr; }

    // Each replaces the source of its kind; true when it is now watched.
    bool WatchProcess(int processId);
    bool WatchFile(const std::string& path);
    // A readiness socket for the next launch: the NOTIFY_SOCKET value, empty when none.
    std::string OpenNotifySocket();
    // The launched process is the one whose notes count.
    void AcceptNotifySender(int processId);

    bool WatchesProcess() const { return m_process.source != nullptr; }
    bool WatchesFile() const { return m_file.source != nullptr; }
    bool HasNotifySocket() const { return m_notify.source != nullptr; }

    // Drops every source (the server has ended, or is no longer ours to watch).
    void Clear();

private:
    struct Slot {
        std::unique_ptr<ServerEventSource> source;
        ServerEventSources::NotifySource* notify = nullptr; // source, when it is the socket
        int watchId = 0;
    };
    bool Arm(Slot& slot, std::unique_ptr<ServerEventSource> source);
    void Drop(Slot& slot);
    void OnReadable(Slot& slot);

    ServerEventSources* m_sources;
    FdWatchHost* m_host;
    Handler m_handler;
    Slot m_process;
    Slot m_file;
    Slot m_notify;
};

} // namespace hvx
