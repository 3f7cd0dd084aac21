/*
 * Wraps a ServiceManager and a Processes behind a use count. Acquire and Release, or a
 * SystemHandlesUse, open and close the manager connection. The service calls and the process
 * search answer only while at least one use is held. Service calls pass ServiceHandle values that
 * carry only a name. ReadRegistryDword maps one registry path onto a start-type query.
 */
#include "core/system/SystemHandles.h"

#include "core/common/AsciiCase.h"

#include "core/system/WindowsCodes.h"

#include <algorithm>
#include <cctype>

namespace hvx {

namespace {

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services\\";

} // namespace

SystemHandles::SystemHandles(ServiceManager& services, Processes& processes)
    : m_services(services), m_processes(processes) {}

SystemHandles::~SystemHandles() {
    if (m_scmOpen)
        m_services.Disconnect();
}

void SystemHandles::Acquire() {
    // Only the first Acquire connects; later ones just count. A failed connect still marks the
    // process list ready, so process search works without a service manager.
    if (m_useCount++ == 0) {
        m_scmOpen = m_services.Connect();
        m_processListReady = true;
    }
}

void SystemHandles::Release() {
    // A Release at zero is ignored, so the count never goes negative and Disconnect is not called
    // twice.
    if (m_useCount == 0)
        return;
    if (--m_useCount == 0) {
        if (m_scmOpen)
            m_services.Disconnect();
        m_scmOpen = false;
        m_processListReady = false;
    }
}

ServiceHandle SystemHandles::ScmOpenService(const std::string& name) {
    if (!m_scmOpen || name.empty() || !m_services.Exists(name))
        return {};
    return ServiceHandle(name);
}

bool SystemHandles::ScmStartService(const ServiceHandle& service) {
    if (!service)
        return false;
    // AlreadyInState counts as success, so starting a running service returns true.
    return m_services.Start(service.Name()) != ServiceControlResult::Failed;
}

bool SystemHandles::ScmStopService(const ServiceHandle& service) {
    if (!service)
        return false;
    return m_services.Stop(service.Name()) != ServiceControlResult::Failed;
}

bool SystemHandles::ScmQueryStatus(const ServiceHandle& service, unsigned* state) {
    if (!service || !state)
        return false;
    auto s = m_services.Query(service.Name());
    if (!s)
        return false;
    *state = *s;
    return true;
}

bool SystemHandles::FindProcessByName(const std::string& text, int* processId,
                                      std::string* exeName) {
    if (!m_processListReady || text.empty())
        return false;
    std::vector<ProcessEntry> list;
    if (!m_processes.ListProcesses(list))
        return false;
    // Both sides are upper-cased, so "httpd" matches "HTTPD.EXE". The first match in list order
    // wins, and the reported name is cut to 260 characters.
    const std::string needle = Upper(text);
    for (const auto& entry : list) {
        if (Upper(entry.exeName).find(needle) == std::string::npos)
            continue;
        if (processId)
            *processId = entry.processId;
        if (exeName)
            *exeName = entry.exeName.substr(0, 260);
        return true;
    }
    return false;
}

unsigned SystemHandles::ReadRegistryDword(const std::string& keyPath,
                                          const std::string& valueName) {
    const std::string prefix = kServicesKey;
    // Only "<prefix><name>" with value "Start" is served. "SYSTEM\CurrentControlSet\Services\web"
    // with "Start" queries service "web". A shorter key, another value name, or a deeper key such
    // as "...\web\Parameters" reads as kStartMissing.
    if (keyPath.size() <= prefix.size() ||
        !EqualsNoCase(keyPath.substr(0, prefix.size()), prefix) ||
        !EqualsNoCase(valueName, "Start"))
        return win::kStartMissing;
    const std::string name = keyPath.substr(prefix.size());
    if (name.find('\\') != std::string::npos)
        return win::kStartMissing;
    return m_services.StartType(name).value_or(win::kStartMissing);
}

} // namespace hvx
