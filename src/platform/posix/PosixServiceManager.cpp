/*
 * Runs services as systemd user units by calling "systemctl --user" through RunCommand, with a
 * 15-second limit per call, and reading its exit code and output. Each service maps to
 * "<name>.service" in the user's unit folder. Exists and StartType read that folder directly,
 * while Start, Stop and Query ask systemctl. Start and Stop call Query first, so a unit already in
 * the wanted state is reported without a second systemctl run. InstallUnit writes the file,
 * reloads the manager and enables the unit, and removes the file again when enabling fails.
 */
#include "platform/posix/PosixServiceManager.h"

#include "core/system/WindowsCodes.h"
#include "platform/posix/PosixCommandRunner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx {

namespace {

// Limit for each systemctl run, in milliseconds: 15000 is 15 seconds.
constexpr unsigned kSystemctlTimeoutMs = 15000;

// Strips only trailing newlines, carriage returns and spaces, so "active\n" becomes "active";
// leading blanks stay.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Every call targets the user's manager: Systemctl({"start", "x.service"}) runs "systemctl --user
// start x.service".
CommandRun Systemctl(std::initializer_list<std::string> args) {
    std::vector<std::string> argv{"systemctl", "--user"};
    argv.insert(argv.end(), args);
    return RunCommand(argv, kSystemctlTimeoutMs);
}

std::string Unit(const std::string& name) {
    return name + ".service";
}

} // namespace

// XDG_CONFIG_HOME counts only when it is absolute; a relative value is ignored. An unset or empty
// HOME falls back to "/", giving "//.config/systemd/user".
std::string PosixServiceManager::UserUnitDir() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return std::string(config) + "/systemd/user";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + "/.config/systemd/user";
}

std::string PosixServiceManager::UnitFile(const std::string& name) {
    return UserUnitDir() + "/" + Unit(name);
}

// The manager counts as running only when its private socket exists, e.g. uid 1000 without
// XDG_RUNTIME_DIR checks "/run/user/1000/systemd/private"; a failed stat or a non-socket means no
// manager.
bool PosixServiceManager::HasUserManager() {
    std::string runtime;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        runtime = dir;
    else
        runtime = "/run/user/" + std::to_string(getuid());
    struct stat st {};
    return stat((runtime + "/systemd/private").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool PosixServiceManager::Connect() {
    return HasUserManager();
}

// An empty name never exists, and only a regular file in the user unit folder counts; units
// installed elsewhere are not seen, and file system errors read as false.
bool PosixServiceManager::Exists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(UnitFile(name), ec);
}

ServiceControlResult PosixServiceManager::Start(const std::string& name) {
    // An unknown state (nullopt) does not count as running, so the start request is still sent.
    if (Query(name) == win::kServiceRunning)
        return ServiceControlResult::AlreadyInState;
    // With --no-block systemctl returns once the job is queued, so Done means the request was
    // accepted, not that the unit already runs.
    return Systemctl({"start", "--no-block", Unit(name)}).exitCode == 0
               ? ServiceControlResult::Done
               : ServiceControlResult::Failed;
}

ServiceControlResult PosixServiceManager::Stop(const std::string& name) {
    const auto state = Query(name);
    // Only a reported stopped state (inactive or failed) ends early; pending or unknown states
    // still send the stop request.
    if (state == win::kServiceStopped)
        return ServiceControlResult::AlreadyInState;
    return Systemctl({"stop", "--no-block", Unit(name)}).exitCode == 0
               ? ServiceControlResult::Done
               : ServiceControlResult::Failed;
}

std::optional<unsigned> PosixServiceManager::Query(const std::string& name) {
    // --value prints the bare state without the "ActiveState=" prefix. Any text not matched below
    // yields nullopt, just as a failed systemctl does.
    const CommandRun run = Systemctl({"show", "--property=ActiveState", "--value", Unit(name)});
    if (run.exitCode != 0)
        return std::nullopt;
    const std::string state = Trim(run.output);
    if (state == "active" || state == "reloading")
        return win::kServiceRunning;
    if (state == "inactive" || state == "failed")
        return win::kServiceStopped;
    if (state == "activating")
        return win::kServiceStartPending;
    if (state == "deactivating")
        return win::kServiceStopPending;
    return std::nullopt;
}

std::optional<unsigned> PosixServiceManager::StartType(const std::string& name) {
    std::error_code ec;
    if (!Exists(name))
        return std::nullopt;
    // "enable" with WantedBy=default.target puts its link here. is_symlink is checked as well
    // because exists follows the link and is false for a dangling one.
    const std::string wants = UserUnitDir() + "/default.target.wants/" + Unit(name);
    if (std::filesystem::is_symlink(wants, ec) || std::filesystem::exists(wants, ec))
        return win::kStartAutomatic;
    return win::kStartManual;
}

// Wraps the word in double quotes, puts a backslash before each quote and backslash, and doubles
// '%' so systemd does not expand it as a specifier: a"b%c becomes "a\"b%%c".
std::string PosixServiceManager::QuoteForUnit(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '%') {
            out += "%%";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

bool PosixServiceManager::InstallUnit(const std::string& name, const std::string& description,
                                      const std::string& execStart, const std::string& execStop,
                                      const std::string& workingDir, std::string* error) {
    // Checked before anything is written, so without a manager no file is left behind.
    if (!HasUserManager()) {
        if (error)
            *error = "no systemd user manager runs for this user";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(UserUnitDir(), ec);
    {
        // trunc replaces an existing unit of the same name. The inner scope closes the file before
        // daemon-reload reads it.
        std::ofstream unit(UnitFile(name), std::ios::trunc);
        unit << "[Unit]\nDescription=" << description << "\n\n[Service]\nType=simple\n"
             << "WorkingDirectory=" << workingDir << "\nExecStart=" << execStart << "\n";
        if (!execStop.empty())
            unit << "ExecStop=" << execStop << "\n";
        unit << "\n[Install]\nWantedBy=default.target\n";
        // The stream state after all writes also covers a file that could not be opened.
        if (!unit) {
            if (error)
                *error = "cannot write " + UnitFile(name);
            return false;
        }
    }
    // The manager must reload before enable can see a new or changed file.
    Systemctl({"daemon-reload"});
    const CommandRun enable = Systemctl({"enable", Unit(name)});
    // On failure the reason is systemctl's own output. The file is removed and the manager
    // reloaded again, so no half-installed unit stays.
    if (enable.exitCode != 0) {
        if (error)
            *error = Trim(enable.output);
        std::filesystem::remove(UnitFile(name), ec);
        Systemctl({"daemon-reload"});
        return false;
    }
    return true;
}

bool PosixServiceManager::RemoveUnit(const std::string& name, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(UnitFile(name), ec)) {
        if (error)
            *error = "the service " + name + " is not installed";
        return false;
    }
    // "disable --now" stops the unit and drops its enablement link. Without a manager, that link
    // is deleted by hand below instead.
    if (HasUserManager())
        Systemctl({"disable", "--now", Unit(name)});
    std::filesystem::remove(UnitFile(name), ec);
    std::filesystem::remove(UserUnitDir() + "/default.target.wants/" + Unit(name), ec);
    if (HasUserManager())
        Systemctl({"daemon-reload"});
    return true;
}

} // namespace hvx
