// Halvex5: the program the user runs. The command line (--status, --start, --stop,
// --restart, --update, --mysql-password, --help, --version) runs here without loading the
// window toolkit; the monitor itself, with its window or without (--headless), is the
// program Halvex5-monitor beside this one, which takes over this process with the same
// arguments.
#include "CommandLineModes.h"

#include "core/headless/MonitorCommandLine.h"
#include "platform/posix/InstallDir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char* argv[]) {
    const hvx::MonitorCommandLine commandLine =
        hvx::ParseMonitorCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    std::string runtimeDir;
    if (const auto code = hvx::RunCommandLineMode(commandLine, runtimeDir))
        return *code;

    std::string program = hvx::ProgramPath();
    program = program.substr(0, program.rfind('/') + 1) + "Halvex5-monitor";
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "Halvex5: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return hvx::kExitNotReached;
}
