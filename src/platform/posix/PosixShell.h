#pragma once

#include "core/system/Shell.h"
#include "platform/posix/PosixProcesses.h"

namespace hvx {

// Pages, folders and files open with the desktop's opener (xdg-open); a file the opener
// cannot show opens in the first text editor found. Terminal programs run in the
// desktop's terminal (x-terminal-emulator, else a known one); the services are shown by
// the user's service manager ("systemctl --user status").
class PosixShell : public Shell {
public:
    explicit PosixShell(PosixProcesses& processes) : m_processes(processes) {}

    unsigned OpenInBrowser(const std::string& url) override;
    unsigned OpenDocument(const std::string& path) override;
    unsigned RunInTerminal(const std::string& commandLine,
                           const std::vector<std::string>& environment) override;
    unsigned ShowServices(const std::vector<std::string>& names, std::string& program) override;

private:
    PosixProcesses& m_processes;
};

} // namespace hvx
