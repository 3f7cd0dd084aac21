/*
 * Opens pages, files and terminal commands by spawning desktop helpers through the shared
 * PosixProcesses, always hidden. Each method returns 0, the spawn error, or kErrorFileNotFound
 * when no suitable program is found.
 */
#include "platform/posix/PosixShell.h"

#include "core/system/WindowsCodes.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace hvx {

namespace {

// A program counts as present when FindProgram resolves it, through PATH for a bare name.
bool InPath(const std::string& name) {
    return !PosixProcesses::FindProgram(name).empty();
}

} // namespace

unsigned PosixShell::OpenInBrowser(const std::string& url) {
    if (url.empty())
        return win::kErrorFileNotFound;
    LaunchOptions options;
    options.hidden = true;
    return m_processes.SpawnArgv({"xdg-open", url}, options, nullptr);
}

unsigned PosixShell::OpenDocument(const std::string& path) {
    if (path.empty())
        return win::kErrorFileNotFound;
    LaunchOptions options;
    options.hidden = true;
    int pid = 0;
    // The pid is kept so WaitChild can watch the opener.
    if (m_processes.SpawnArgv({"xdg-open", path}, options, &pid) == 0) {
        // The opener either hands over and ends at once, or becomes the viewer itself.
        // Only a quick failure means no program could show the file.
        const int code = m_processes.WaitChild(pid, 1500);
        // -1 (still running after 1.5 seconds) or 0 counts as shown. A positive exit code, like a
        // failed spawn, falls through to the editors.
        if (code <= 0)
            return 0;
    }
    // The first editor found wins, and its spawn result is returned without trying later ones.
    for (const char* editor : {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed",
                               "pluma", "featherpad", "leafpad", "xedit"}) {
        if (InPath(editor))
            return m_processes.SpawnArgv({editor, path}, options, nullptr);
    }
    return win::kErrorFileNotFound;
}

unsigned PosixShell::RunInTerminal(const std::string& commandLine,
                                   const std::vector<std::string>& environment) {
    // The command is split into argv, so the terminal gets the program and each argument as
    // separate words.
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
    // Order matters: the desktop's chosen terminal comes first and xterm last, e.g.
    // "gnome-terminal -- prog arg".
    for (const auto& t : kTerminals) {
        if (!InPath(t.name))
            continue;
        std::vector<std::string> argv{t.name, t.runFlag};
        argv.insert(argv.end(), resolved.argv.begin(), resolved.argv.end());
        LaunchOptions options;
        options.hidden = true;
        options.environment = environment;
        return m_processes.SpawnArgv(argv, options, nullptr);
    }
    return win::kErrorFileNotFound;
}

// Names are joined unquoted: {"a","b"} gives "systemctl --user status a.service b.service", which
// Resolve then splits. program is set whatever the result.
unsigned PosixShell::ShowServices(const std::vector<std::string>& names, std::string& program) {
    program = "systemctl";
    std::string command = "systemctl --user status";
    for (const std::string& name : names)
        command += " " + name + ".service";
    return RunInTerminal(command, {});
}

} // namespace hvx
