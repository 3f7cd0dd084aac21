/*
 * Turns the program's arguments into one MonitorCommandLine, and supplies the help, version and
 * server-name texts. ParseMonitorCommandLine walks the arguments once, trying each against the
 * mode table, then the three plain flags, then the toolkit table, and returns an Invalid result at
 * the first argument that fits none. The checks that tie a flag to a mode run only after the loop,
 * so a flag may come before or after its mode. Both tables are fixed arrays searched linearly by
 * exact name, and adding an entry means raising the array's size as well.
 */
#include "core/headless/MonitorCommandLine.h"

#include "core/config/IniKeys.h"

#include <array>
#include <optional>

namespace hvx {

namespace {

// One mode option; `needsServers` marks the options that must be followed by a server name, either
// after "=" in the same argument or as the next argument.
struct ModeOption {
    std::string_view name;
    MonitorRunMode mode;
    bool needsServers;
};

// "-h" and "--help" both map to Help; the names are all distinct, so at most one entry matches an
// argument.
constexpr std::array<ModeOption, 13> kModeOptions{{
    {"--headless", MonitorRunMode::Headless, false},
    {"--status", MonitorRunMode::Status, false},
    {"--watch", MonitorRunMode::Watch, false},
    {"--start", MonitorRunMode::Start, true},
    {"--stop", MonitorRunMode::Stop, true},
    {"--restart", MonitorRunMode::Restart, true},
    {"--update", MonitorRunMode::Update, false},
    {"--help", MonitorRunMode::Help, false},
    {"-h", MonitorRunMode::Help, false},
    {"--version", MonitorRunMode::Version, false},
    {"--mysql-password", MonitorRunMode::MysqlPassword, false},
    {"--sites", MonitorRunMode::Sites, false},
    {"--trust", MonitorRunMode::Trust, false},
}};

// The toolkit's own options (Qt's, and those a session manager adds when it restores a
// session), with whether they take a value.
struct ToolkitOption {
    // Compared with the whole argument, so "-platform=offscreen" matches nothing and ends as an
    // unknown option.
    std::string_view name;
    // When set, the next argument is taken as the value whatever it looks like, so in "-session
    // --status" the "--status" is the session's value, not a mode.
    bool takesValue;
};

// Only the names listed here pass through to toolkitArgs; any other single-dash argument is an
// unknown option.
constexpr std::array<ToolkitOption, 18> kToolkitOptions{{
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qwindowgeometry", true},
    {"-qwindowicon", true},
    {"-qwindowtitle", true},
    {"-session", true},
    {"-display", true},
    {"-geometry", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-reverse", false},
    {"-widgetcount", false},
    {"-nograb", false},
    {"-dograb", false},
    {"-sync", false},
    {"-qmljsdebugger", true},
}};

// Case-sensitive: "Apache" yields nothing and the parser reports an unknown server; "mariadb" is a
// second name for Mysql.
std::optional<ServerTarget> TargetFromName(std::string_view name) {
    if (name == "apache")
        return ServerTarget::Apache;
    if (name == "mysql" || name == "mariadb")
        return ServerTarget::Mysql;
    if (name == "all")
        return ServerTarget::All;
    return std::nullopt;
}

// Only `mode` and `error` are set; target, flags and toolkitArgs keep their defaults and mean
// nothing in an Invalid result.
MonitorCommandLine Invalid(std::string message) {
    MonitorCommandLine r;
    r.mode = MonitorRunMode::Invalid;
    r.error = std::move(message);
    return r;
}

// Wraps the text in single quotes as it is, without escaping quotes inside it.
std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

} // namespace

// No arguments give Window mode with all defaults; the first failing argument ends the parse, so
// later ones are never examined.
MonitorCommandLine ParseMonitorCommandLine(const std::vector<std::string>& args) {
    MonitorCommandLine result;
    std::optional<std::string> modeOption;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "--start=apache" and "--start apache" alike.
        const auto eq = arg.find('=');
        // Only a "--" argument containing '=' is split, at its first '=': "--start=apache" gives
        // the name "--start" with eq at 7. Single-dash arguments and arguments without '=' are
        // compared whole.
        const std::string_view name = arg.rfind("--", 0) == 0 && eq != std::string::npos
                                          ? std::string_view(arg).substr(0, eq)
                                          : std::string_view(arg);

        const ModeOption* mode = nullptr;
        for (const ModeOption& m : kModeOptions)
            if (m.name == name)
                mode = &m;
        if (mode) {
            // A second mode, even the same one again ("--status --status"), is refused; the
            // message uses the table names, so "-h --help" is reported as '-h' and '--help'.
            if (modeOption)
                return Invalid("options " + Quoted(*modeOption) + " and " + Quoted(mode->name) +
                               " cannot be used together");
            modeOption = std::string(mode->name);
            result.mode = mode->mode;
            // True exactly when the argument was split at '=', since only then is the name shorter
            // than the argument.
            const bool inlineValue = name.size() != arg.size();
            if (!mode->needsServers) {
                // Covers "--status=" too: an empty inline value still counts as a value.
                if (inlineValue)
                    return Invalid("option " + Quoted(mode->name) + " takes no value");
                continue;
            }
            // "--start=" leaves the value empty, which TargetFromName rejects as an unknown server
            // ''.
            std::string value;
            if (inlineValue)
                value = arg.substr(eq + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return Invalid("option " + Quoted(mode->name) +
                               " needs the servers: apache, mysql or all");
            // The next argument was consumed above whatever it was, so "--start --stop" reports
            // unknown server '--stop' rather than two modes.
            const auto target = TargetFromName(value);
            if (!target)
                return Invalid("unknown server " + Quoted(value) + " for " + Quoted(mode->name) +
                               " (use apache, mysql or all)");
            result.target = *target;
            continue;
        }

        // The flags match only whole arguments ("--yes=1" ends as an unknown option) and may be
        // repeated.
        if (arg == "--no-autostart") {
            result.noAutoStart = true;
            continue;
        }
        if (arg == "--yes") {
            result.yes = true;
            continue;
        }
        if (arg == "--remove") {
            result.remove = true;
            continue;
        }

        const ToolkitOption* toolkit = nullptr;
        for (const ToolkitOption& t : kToolkitOptions)
            if (t.name == arg)
                toolkit = &t;
        if (toolkit) {
            result.toolkitArgs.push_back(arg);
            if (toolkit->takesValue) {
                if (i + 1 >= args.size())
                    return Invalid("option " + Quoted(arg) + " needs a value");
                // The value is pushed right after its option, keeping each pair together and in
                // the order given.
                result.toolkitArgs.push_back(args[++i]);
            }
            continue;
        }

        // Positional arguments are never accepted; a lone "-" counts as an unknown option.
        if (!arg.empty() && arg[0] == '-')
            return Invalid("unknown option " + Quoted(arg));
        return Invalid("unexpected argument " + Quoted(arg));
    }
    // These checks run after the loop, so "--yes --update" is as valid as "--update --yes";
    // --no-autostart is accepted with no mode at all (Window) or with --headless.
    if (result.noAutoStart && result.mode != MonitorRunMode::Window &&
        result.mode != MonitorRunMode::Headless)
        return Invalid("option '--no-autostart' belongs to a monitor: use it alone or with "
                       "'--headless'");
    if (result.yes && result.mode != MonitorRunMode::Update)
        return Invalid("option '--yes' goes with '--update'");
    if (result.remove && result.mode != MonitorRunMode::Trust)
        return Invalid("option '--remove' goes with '--trust'");
    return result;
}

// `program` appears only in the first line; the rest of the text is fixed.
std::string MonitorUsageText(std::string_view program) {
    const std::string p(program);
    return "Usage: " + p + " [OPTION]\n" +
           "Starts, stops and watches the Apache and MariaDB servers of this install\n"
           "directory. Without an option it opens the monitor window and the tray icon.\n"
           "\n"
           "  --headless                  run the monitor without windows; each change of\n"
           "                              a server's state is one line on standard output;\n"
           "                              SIGTERM or Ctrl-C stops the servers and ends it\n"
           "  --no-autostart              with or without --headless: leave the servers\n"
           "                              stopped at the start, whatever the settings say\n"
           "  --status                    show the state of both servers and the install\n"
           "                              directory of the monitor that answered; a\n"
           "                              server whose last start or stop failed gets a\n"
           "                              line \"SERVER failure: KIND: REASON\", KIND one of\n"
           "                              port-taken, program-missing, no-rights,\n"
           "                              config-broken, ended-at-start, stop-refused, other\n"
           "  --watch                     print each change of a server's state as it\n"
           "                              happens, one line each, until interrupted\n"
           "  --start apache|mysql|all    start servers; when no monitor runs, first starts\n"
           "                              one without windows (its output goes to\n"
           "                              Halvex5.log in the install directory)\n"
           "  --stop apache|mysql|all     stop servers\n"
           "  --restart apache|mysql|all  stop and start servers again\n"
           "  --update                    ask the update server for a new release and say\n"
           "                              so (exit 0: up to date, 1: a new release exists)\n"
           "  --update --yes              the same, and when a new release exists, end the\n"
           "                              monitor and run the updater, as a click on the\n"
           "                              update notice does\n"
           "  --mysql-password            give MariaDB's root account a new password,\n"
           "                              read from standard input (one line): the\n"
           "                              running server takes it first, then it is stored\n"
           "  --sites                     list the sites: each folder of htdocs/ (or link\n"
           "                              there to a folder) as NAME  ADDRESS  FOLDER,\n"
           "                              served at http://NAME.localhost:PORT/\n"
           "  --trust                     make the browsers of this user (Chromium and\n"
           "                              others through ~/.pki/nssdb, every Firefox\n"
           "                              profile) trust the local authority that signs\n"
           "                              the HTTPS certificates; as root also the system\n"
           "                              store. It signs only localhost, *.localhost,\n"
           "                              *.test and the loopback addresses\n"
           "  --trust --remove            take that trust away again\n"
           "  -h, --help                  show this help and exit\n"
           "  --version                   show the version and exit\n"
           "\n"
           "--status, --watch, --start, --stop and --restart talk to the monitor of this install\n"
           "directory, with or without windows, wait up to 60 seconds for the new state\n"
           "and print it, with the reason when it was not reached. While HTTPS is on,\n"
           "--status also says where the local authority is trusted.\n"
           "\n"
           "Exit status: 0 done, 1 the state was not reached, 2 bad command line,\n"
           "3 no monitor runs, 4 the update server could not be asked.\n";
}

// Ends with a line end, like the usage text, so callers can print either as it is.
std::string MonitorVersionText() {
    return std::string("Halvex 5 monitor, release ") + ini::kMonitorVersion + "\n";
}

// All, and any value outside the enum, fall through to "all"; Mysql is named "mysql" even when it
// was given as "mariadb".
std::string_view ServerTargetName(ServerTarget target) {
    switch (target) {
    case ServerTarget::Apache:
        return "apache";
    case ServerTarget::Mysql:
        return "mysql";
    case ServerTarget::All:
        break;
    }
    return "all";
}

} // namespace hvx
