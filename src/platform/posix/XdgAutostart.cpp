/*
 * Writes or removes a desktop entry in the XDG autostart folder. The single-path SetAutoRun wraps
 * the path in a one-item command, and the free SetAutoRun builds the command with StartCommand
 * from the running program's path. Each argument is quoted for the Exec key and joined by spaces,
 * and the finished text replaces the file's contents.
 */
#include "platform/posix/XdgAutostart.h"

#include "core/common/TextFile.h"
#include "platform/posix/InstallDir.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace hvx {

namespace {

std::string ConfigHome() {
    // Only an absolute XDG_CONFIG_HOME counts; its trailing slashes are trimmed.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
        std::string dir = x;
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        return dir;
    }
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    // An empty or unset HOME falls back to the account's home from the passwd database.
    if (h.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            h = pw->pw_dir;
    }
    return h + "/.config";
}

// Exec values quote arguments in double quotes, escaping ", `, $ and \ inside them;
// "%" must be doubled because it introduces field codes.
std::string QuoteExec(const std::string& path) {
    std::string q = "\"";
    for (char c : path) {
        // Puts two backslashes before these characters: the string-level unescaping of the entry
        // turns them into one, which then quotes the character inside Exec, so "$" is written as
        // two backslashes followed by "$".
        if (c == '"' || c == '`' || c == '$')
            q += "\\\\";
        // A backslash is written as four: after both levels of unescaping, one literal backslash
        // is left.
        if (c == '\\')
            q += "\\\\\\";
        // A "%" is doubled, so "50%" is written as "50%%".
        if (c == '%')
            q += '%';
        q += c;
    }
    return q + "\"";
}

// File names keep the value name, except for the path separator.
std::string FileNameFor(const std::string& valueName) {
    std::string n = valueName;
    for (char& c : n)
        if (c == '/')
            c = '_';
    return n + ".desktop";
}

} // namespace

std::string XdgAutostart::EntryPath(const std::string& valueName) {
    return ConfigHome() + "/autostart/" + FileNameFor(valueName);
}

bool XdgAutostart::SetAutoRun(const std::string& valueName, bool on,
                              const std::string& programPath) {
    return SetAutoRun(valueName, on, std::vector<std::string>{programPath});
}

std::vector<std::string> XdgAutostart::StartCommand(const std::string& programPath) {
    const char* launcher = std::getenv("HALVEX_LAUNCHER");
    // The launcher is used only when its path is absolute and executable by this user; otherwise
    // the program path is returned.
    if (launcher == nullptr || *launcher != '/' || ::access(launcher, X_OK) != 0)
        return {programPath};
    const char* dir = std::getenv("HALVEX_INSTALL_DIR");
    // The Exec line then runs env, which sets HALVEX_INSTALL_DIR before it starts the launcher.
    if (dir != nullptr && *dir != '\0')
        return {"env", std::string("HALVEX_INSTALL_DIR=") + dir, launcher};
    return {launcher};
}

bool XdgAutostart::SetAutoRun(const std::string& valueName, bool on,
                              const std::vector<std::string>& command) {
    const std::string path = EntryPath(valueName);
    std::error_code ec;
    if (!on) {
        // Removing a missing file leaves ec clear, so switching off twice still succeeds.
        std::filesystem::remove(path, ec);
        return !ec;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec)
        return false;
    std::string exec;
    for (const std::string& arg : command)
        exec += (exec.empty() ? "" : " ") + QuoteExec(arg);
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" +
                        valueName +
                        "\n"
                        "Exec=" +
                        exec +
                        "\n"
                        "Terminal=false\n"
                        "X-GNOME-Autostart-enabled=true\n";
    return ReplaceFileContents(path, entry);
}

bool SetAutoRun(const std::string& valueName, bool on) {
    return XdgAutostart::SetAutoRun(valueName, on, XdgAutostart::StartCommand(ProgramPath()));
}

} // namespace hvx
