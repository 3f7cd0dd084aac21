#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// What one start of the monitor program was asked to do.
enum class MonitorRunMode {
    Window,   // no option: the status window and the tray icon
    Headless, // --headless: the same monitor without windows
    Status,   // --status: ask the running monitor
    Start,    // --start SERVERS
    Stop,     // --stop SERVERS
    Restart,  // --restart SERVERS
    Watch,    // --watch: print each change of a server's state until interrupted
    Update,   // --update [--yes]: check for a new release (and run the updater)
    Help,     // -h, --help
    Version,  // --version
    Invalid,  // a bad command line: `error` says why
    // --mysql-password: a new MariaDB root password, read from standard input
    MysqlPassword,
    Sites, // --sites: the sites of htdocs/, one "NAME  ADDRESS  FOLDER" line each
    // --trust [--remove]: the local HTTPS authority into (out of) the browsers' trust
    Trust,
};

// The servers a --start, --stop or --restart names.
enum class ServerTarget { Apache, Mysql, All };

// Exit codes of the command-line modes.
inline constexpr int kExitDone = 0;        // the state asked for was reached
inline constexpr int kExitNotReached = 1;  // refused, failed or not in time
inline constexpr int kExitUsage = 2;       // a bad command line
inline constexpr int kExitNoMonitor = 3;   // no monitor runs for this install directory
inline constexpr int kExitCheckFailed = 4; // --update: the update server did not answer

struct MonitorCommandLine {
    MonitorRunMode mode = MonitorRunMode::Window;
    ServerTarget target = ServerTarget::All;
    std::string error; // set with MonitorRunMode::Invalid
    // --no-autostart: a monitor that starts no server by itself (the command line starts
    // one this way and then starts only the servers it was asked for).
    bool noAutoStart = false;
    // --yes with --update: run the updater when a new release exists.
    bool yes = false;
    // --remove with --trust: take the authority out again.
    bool remove = false;

    // Arguments meant for the toolkit ("-platform offscreen", "-session ID" from a
    // session manager): kept in their order for the window mode, never interpreted here.
    std::vector<std::string> toolkitArgs;

    // True for the modes that talk to a running monitor instead of being one.
    bool IsClient() const {
        return mode == MonitorRunMode::Status || mode == MonitorRunMode::Start ||
               mode == MonitorRunMode::Stop || mode == MonitorRunMode::Restart ||
               mode == MonitorRunMode::Watch;
    }
};

// Parses the arguments after the program name. Options: --headless, --status,
// --start/--stop/--restart with apache, mysql (or mariadb) or all (as the next argument
// or after "="), -h/--help, --version, plus the toolkit's own single-dash options.
// At most one mode may be given.
MonitorCommandLine ParseMonitorCommandLine(const std::vector<std::string>& args);

// The text of --help, for a program called `program`.
std::string MonitorUsageText(std::string_view program);
// The text of --version.
std::string MonitorVersionText();

// "apache", "mysql", "all".
std::string_view ServerTargetName(ServerTarget target);

} // namespace hvx
