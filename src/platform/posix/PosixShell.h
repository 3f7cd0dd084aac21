#pragma once

#include "core/system/Shell.h"
#include "platform/posix/PosixProcesses.h"

namespace hvx {

// Pages, folders and files open with the desktop's opener (xdg-open); a file the opener
// cannot show opens in the first text editor found. Terminal programs run in the
// desktop's terminal (x-terminal-emulator, else a known one).
class PosixShell : public Shell {
public:
    explicit PosixShell(PosixProcesses& processes) : m_processes(processes) {}

    unsigned OpenInBrowser(const std::string& url) override;
    void OpenDocument(const std::string& path) override;
    unsigned OpenDocumentChecked(const std::string& path) override;
    unsigned RunInTerminal(const std::string& commandLine) override;
    unsigned RunInTerminal(const std::string& commandLine,
                           const std::vector<std::string>& environment) override;

private:
    PosixProcesses& m_processes;
};

} // namespace hvx
