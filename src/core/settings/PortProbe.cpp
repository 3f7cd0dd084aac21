#include "core/settings/PortProbe.h"

#include "core/system/Processes.h"

#include <filesystem>

namespace hvx {

PortProbeStart StartPortProbe(Processes& processes, const std::string& installDir) {
    const std::string program = installDir + "PortProbe";
    std::error_code ec;
    if (!std::filesystem::exists(program, ec) && !std::filesystem::exists(program + ".exe", ec))
        return {false, "The external access check needs the Port Probe program, which is not "
                       "installed:\n" +
                           program + "\n\nHalvex keeps running."};
    const unsigned rc = processes.WinExec("\"" + program + ".exe\"", true);
    if (rc <= 31)
        return {false, program + ": cannot be started (error " + std::to_string(rc) +
                           ")\n\nHalvex keeps running."};
    return {true, {}};
}

} // namespace hvx
