#include "platform/posix/PosixShell.h"

#include "core/system/WindowsCodes.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace hvx {

namespace {

bool InPath(const std::string& name) {
    return !PosixProcesses::FindProgram(name).empty();
}

} // namespace

unsigned PosixShell::OpenInBrowser(const std::string& url) {
    if (url.empty())
        return win::kErrorFileNotFound;
    LaunchOptions options;
    options.hidden = true;
    const unsigned err = m_processes.SpawnArgv({"xdg-open", url}, options, nullptr);
    return err == 0 ? win::kWinExecOk : err;
}

void PosixShell::OpenDocument(const std::string& path) {
    OpenDocumentChecked(path);
}

unsigned PosixShell::OpenDocumentChecked(const std::string& path) {
    if (path.empty())
        return win::kErrorFileNotFound;
    LaunchOptions options;
    options.hidden = true;
    int pid = 0;
    if (m_processes.SpawnArgv({"xdg-open", path}, options, &pid) == 0) {
        // The opener either hands over and ends at once, or becomes the viewer itself.
        // Only a quick failure means no program could show the file.
        const int code = m_processes.WaitChild(pid, 1500);
        if (code <= 0)
            return win::kWinExecOk;
    }
    for (const char* editor : {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed",
                               "pluma", "featherpad", "leafpad", "xedit"}) {
        if (InPath(editor)) {
            const unsigned err = m_processes.SpawnArgv({editor, path}, options, nullptr);
            return err == 0 ? win::kWinExecOk : err;
        }
    }
    return win::kErrorFileNotFound;
}

unsigned PosixShell::RunInTerminal(const std::string& commandLine) {
    return RunInTerminal(commandLine, {});
}

unsigned PosixShell::RunInTerminal(const std::string& commandLine,
                                   const std::vector<std::string>& environment) {
    const PosixProcesses::Resolved resolved = PosixProcesses::Resolve(commandLine);
    if (resolved.error != 0)
        return resolved.error;
    // Each terminal's own way to take a command with its arguments.
    struct Terminal {
        const char* name;
        const char* runFlag;
    };
    static constexpr Terminal kTerminals[] = {
        {"x-terminal-emulator", "-e"},
        {"gnome-terminal", "--"},
        {"konsole", "-e"},
        {"xfce4-terminal", "-x"},
        {"mate-terminal", "-x"},
        {"lxterminal", "-e"},
        {"xterm", "-e"},
    };
    for (const auto& t : kTerminals) {
        if (!InPath(t.name))
            continue;
        std::vector<std::string> argv{t.name, t.runFlag};
        argv.insert(argv.end(), resolved.argv.begin(), resolved.argv.end());
        LaunchOptions options;
        options.hidden = true;
        options.environment = environment;
        const unsigned err = m_processes.SpawnArgv(argv, options, nullptr);
        return err == 0 ? win::kWinExecOk : err;
    }
    return win::kErrorFileNotFound;
}

} // namespace hvx
