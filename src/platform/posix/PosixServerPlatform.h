#pragma once

#include "core/servers/ServerContext.h"
#include "platform/posix/LinuxServerEventSources.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServiceManager.h"
#include "platform/posix/PosixShell.h"

namespace hvx {

// Everything the server objects and the shell helpers need on this system, wired once
// for the program's life: the processes, the user service manager, the network, the
// desktop shell, and the system handles with the one use the program holds throughout.
//
//   PosixServerPlatform platform;
//   CServerControl::StartStatusTimer(timers);
//   CApacheServer apache(platform.Context(), GetInstallDir());
class PosixServerPlatform {
public:
    // The servers' event sources are there; the loop that watches them is the program's to
    // give (Context().fdWatch).
    PosixServerPlatform() { m_context.events = &m_eventSources; }
    PosixServerPlatform(const PosixServerPlatform&) = delete;
    PosixServerPlatform& operator=(const PosixServerPlatform&) = delete;

    ServerContext& Context() { return m_context; }
    PosixProcesses& Processes() { return m_processes; }
    SystemHandles& Handles() { return m_handles; }
    PosixHostNetwork& Network() { return m_network; }
    PosixShell& Shell() { return m_shell; }
    PosixServiceManager& Services() { return m_services; }

private:
    PosixProcesses m_processes;
    PosixServiceManager m_services;
    PosixHostNetwork m_network;
    PosixShell m_shell{m_processes};
    SystemHandles m_handles{m_services, m_processes};
    SystemHandlesUse m_programUse{m_handles};
    LinuxServerEventSources m_eventSources;
    ServerContext m_context{m_handles, m_processes, m_network};
};

} // namespace hvx
