#pragma once

#include "core/servers/ServerEventSources.h"

namespace hvx {

// The servers' event sources on Linux: a pidfd for a process's end, inotify on a file's
// folder, an abstract datagram socket for readiness notes whose sender the kernel vouches
// for (SO_PASSCRED), and inotify on a folder and some of its subfolders (the sites).
class LinuxServerEventSources : public ServerEventSources {
public:
    std::unique_ptr<ServerEventSource> WatchProcess(int processId) override;
    std::unique_ptr<ServerEventSource> WatchFile(const std::string& path) override;
    std::unique_ptr<NotifySource> OpenNotifySocket(std::string& address) override;
    std::unique_ptr<FolderWatchSource> WatchFolder(const std::string& path) override;
};

} // namespace hvx
