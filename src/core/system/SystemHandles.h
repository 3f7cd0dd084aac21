#pragma once

#include "core/system/Processes.h"
#include "core/system/ServiceHandle.h"
#include "core/system/ServiceManager.h"

#include <string>

namespace hvx {

// The process-wide system handles with their use count: the service manager connection
// and the process list. The first Acquire opens them, the last Release closes them.
// While nobody holds them there is no service manager and no process search.
class SystemHandles {
public:
    SystemHandles(ServiceManager& services, Processes& processes);
    ~SystemHandles();
    SystemHandles(const SystemHandles&) = delete;
    SystemHandles& operator=(const SystemHandles&) = delete;

    void Acquire();
    void Release();
    int UseCount() const { return m_useCount; }
    bool HasServiceManager() const { return m_scmOpen; }

    // Null when there is no service manager or the service is not installed.
    ServiceHandle ScmOpenService(const std::string& name);
    // False for a null handle; an already running service counts as started.
    bool ScmStartService(const ServiceHandle& service);
    // False for a null handle; a service that is not active counts as stopped.
    bool ScmStopService(const ServiceHandle& service);
    // The service's state (win::kService*); false when the query fails.
    bool ScmQueryStatus(const ServiceHandle& service, unsigned* state);

    // The first process whose executable name contains `text` (case-insensitive).
    bool FindProcessByName(const std::string& text, int* processId, std::string* exeName);

    // The value under the machine key, as far as it exists here: the "Start" value of
    // "SYSTEM\CurrentControlSet\Services\<name>" comes from the service's start type.
    // Anything missing reads as 1.
    unsigned ReadRegistryDword(const std::string& keyPath, const std::string& valueName);

    Processes& GetProcesses() { return m_processes; }

private:
    ServiceManager& m_services;
    Processes& m_processes;
    int m_useCount = 0;
    bool m_scmOpen = false;
    bool m_processListReady = false;
};

// Holds one use of the system handles for its life.
class SystemHandlesUse {
public:
    explicit SystemHandlesUse(SystemHandles& handles) : m_handles(handles) { m_handles.Acquire(); }
    ~SystemHandlesUse() { m_handles.Release(); }
    SystemHandlesUse(const SystemHandlesUse&) = delete;
    SystemHandlesUse& operator=(const SystemHandlesUse&) = delete;

private:
    SystemHandles& m_handles;
};

} // namespace hvx
