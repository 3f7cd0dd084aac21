/*
 * Carries out the monitor's desktop commands. Handles says which command ids belong here, and Run
 * sends each one to an opener that builds a local page address, a maker-site address, a file path
 * or a terminal command. Every opener ends in the Shell: browser, document viewer, terminal or
 * service view. A missing file or a nonzero Shell result becomes a message box in the install's
 * language through Say. The local page port is asked of the pagePort callback on each use, so it
 * follows Apache's current setting.
 */
#include "core/monitor/DesktopActions.h"

#include "core/common/StripQuotes.h"
#include "core/common/TextFile.h"
#include "core/common/TrimBlanks.h"
#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/monitor/MonitorCommands.h"
#include "core/net/ServiceAddresses.h"
#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "core/system/WindowsCodes.h"

#include <filesystem>
#include <vector>

namespace hvx {

namespace {

// PageAddress passes one less than this (127) to CutText as the address length.
constexpr std::size_t kAddressBuffer = 128;

// Only a regular file counts, so directories are treated as missing. The error_code overload keeps
// unreadable paths from throwing; they also count as missing.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Accepts one to five decimal digits whose value is 1 to 65535. For example, "8080" passes, while
// "0", "70000", "+80" and "" fail. The five-digit cap keeps value below 100000, well inside int.
bool IsPortNumber(std::string_view text) {
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// The value of the first uncommented line of `path` that starts with `key` (followed by
// a blank, a tab or "="), quotes removed; empty when there is none.
std::string ReadDirective(const std::string& path, std::string_view key) {
    const auto bytes = ReadFileBytes(path);
    if (!bytes)
        return {};
    for (const std::string& raw : SplitTextLines(*bytes)) {
        const std::string line(TrimBlanks(raw));
        // The line must be longer than the key so that line[key.size()] exists. The match is
        // case-sensitive.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0)
            continue;
        // This separator test stops prefix matches: with key "ErrorLog", a line "ErrorLogFormat
        // ..." is skipped.
        const char next = line[key.size()];
        if (next != ' ' && next != '\t' && next != '=')
            continue;
        std::string value(TrimBlanks(std::string_view(line).substr(key.size() + 1)));
        if (!value.empty() && value.front() == '=')
            value = std::string(TrimBlanks(std::string_view(value).substr(1)));
        return std::string(StripQuotes(value, QuoteMarks::DoubleOrSingle));
    }
    return {};
}

} // namespace

// Install, shell and messages are kept as references, so all three must outlive this object.
DesktopActions::DesktopActions(const MonitorInstall& install, Shell& shell, MessageSink& messages,
                               bool servicesAvailable, std::function<std::string()> pagePort)
    : m_install(install), m_shell(shell), m_messages(messages),
      m_servicesAvailable(servicesAvailable), m_pagePort(std::move(pagePort)) {}

void DesktopActions::Say(MonitorText text, MessageIcon icon, std::string_view a1,
                         std::string_view a2) {
    m_install.Say(m_messages, text, icon, a1, a2);
}

std::string DesktopActions::PageAddress(int command) const {
    const char* path = nullptr;
    switch (command) {
    case kCommandHomePage:
        path = "/";
        break;
    case kCommandAdminPage:
        path = "/halvex/";
        break;
    case kCommandPhpMyAdmin:
        path = "/myadmin/";
        break;
    default:
        return {};
    }
    return CutText("http://127.0.0.1:" + m_pagePort() + path, kAddressBuffer - 1);
}

// This list must match the cases of Run. A command listed here but not there is accepted and then
// silently does nothing.
bool DesktopActions::Handles(int command) {
    switch (command) {
    case kCommandHomePage:
    case kCommandAdminPage:
    case kCommandPhpMyAdmin:
    case kCommandAbout:
    case kCommandMysqlConsole:
    case kCommandChangeLog:
    case kCommandMakerBoard:
    case kCommandMakerPhp:
    case kCommandMakerTutorials:
    case kCommandPhpResourceSite:
    case kCommandMakerDownloads:
    case kCommandMakerNews:
    case kCommandMakerHome:
    case kCommandMakerHomeToo:
    case kCommandBanner:
    case kCommandServices:
    case kCommandServerLogs:
        return true;
    default:
        return false;
    }
}

// A command outside the switch returns without doing anything or showing a message.
void DesktopActions::Run(int command) {
    switch (command) {
    case kCommandHomePage:
    case kCommandAdminPage:
    case kCommandPhpMyAdmin:
        return OpenPage(command);
    case kCommandAbout:
        return OpenAbout();
    case kCommandMysqlConsole:
        return OpenMysqlConsole();
    case kCommandChangeLog:
        return OpenChangeLog();
    case kCommandMakerBoard:
        return OpenMakerPage("/board.php?ct=12&bid=100");
    case kCommandMakerPhp:
        return OpenMakerPage("/php.php?ct=5");
    case kCommandMakerTutorials:
        return OpenMakerPage("/tutorials.php?ct=15");
    case kCommandPhpResourceSite:
        return OpenUrl(ServiceAddresses::kPhpResourceSite);
    case kCommandMakerDownloads:
        return OpenMakerPage("/pds.php?ct=16");
    case kCommandMakerNews:
        return OpenMakerPage("/?ct=20");
    case kCommandMakerHome:
    case kCommandMakerHomeToo:
    case kCommandBanner:
        return OpenMakerPage("/");
    case kCommandServices:
        return OpenServiceView();
    case kCommandServerLogs:
        return OpenServerLogs();
    default:
        return;
    }
}

// A Shell result of 0 is success. The file-not-found code gets its own message, and any other code
// is shown with its number.
void DesktopActions::OpenUrl(const std::string& url) {
    const unsigned result = m_shell.OpenInBrowser(url);
    if (result == 0)
        return;
    if (result == win::kErrorFileNotFound)
        Say(MonitorText::OpenerMissing, MessageIcon::Exclamation, url);
    else
        Say(MonitorText::OpenFailed, MessageIcon::Exclamation, url, std::to_string(result));
}

// The port is validated here. PageAddress then asks the callback for it again when it builds the
// address.
void DesktopActions::OpenPage(int command) {
    const std::string port = m_pagePort();
    // An empty port leaves the address without one (the browser's default); anything
    // else must be a port number, or the browser would get an address it cannot use.
    if (!port.empty() && !IsPortNumber(port)) {
        Say(MonitorText::PortNotNumber, MessageIcon::Exclamation, port);
        return;
    }
    OpenUrl(PageAddress(command));
}

// The path is appended directly to the site address, so it must start with "/".
void DesktopActions::OpenMakerPage(const char* path) {
    OpenUrl(std::string(ServiceAddresses::kMakerSite) + path);
}

void DesktopActions::OpenAbout() {
    if (m_install.IsChinese())
        OpenUrl(ServiceAddresses::kChineseSite);
    else
        OpenMakerPage("/");
}

// Existence is checked first, so a missing file and a file with no program to show it get
// different messages.
void DesktopActions::OpenFile(const std::string& path) {
    if (!FileExists(path)) {
        Say(MonitorText::FileMissing, MessageIcon::Exclamation, path);
        return;
    }
    if (m_shell.OpenDocument(path) != 0)
        Say(MonitorText::ViewerMissing, MessageIcon::Exclamation, path);
}

void DesktopActions::OpenChangeLog() {
    OpenFile(
        FormatPath(m_install.IsChinese() ? fmt::kChangeLogCn : fmt::kChangeLog, m_install.Dir()));
}

// Tries "mysql.exe" and then "mysql" in the install's MySQL bin directory, joining the name
// directly to that path. It returns empty when neither is a regular file.
std::string DesktopActions::MysqlClientPath() const {
    const std::string bin = FormatPath(fmt::kMysqlBinDir, m_install.Dir());
    for (const char* name : {"mysql.exe", "mysql"}) {
        if (FileExists(bin + name))
            return bin + name;
    }
    return {};
}

// The MySQL console: the install's client in a terminal. The root password reaches the
// client through the environment of the terminal and what it runs (MYSQL_PWD), which
// only this user can read: never on a command line, never in a file.
void DesktopActions::OpenMysqlConsole() {
    const std::string password = m_install.MysqlRootPassword(ini::kDefaultPassword);
    const std::string client = MysqlClientPath();
    if (client.empty()) {
        Say(MonitorText::ProgramMissing, MessageIcon::Exclamation,
            FormatPath(fmt::kMysqlBinDir, m_install.Dir()) + "mysql");
        return;
    }
    std::vector<std::string> environment;
    // The client path is quoted so that an install path containing blanks stays one word of the
    // command.
    std::string command = "\"" + client + "\" -uroot";
    // With no stored password, "-p" makes the client ask for one in the terminal, and nothing goes
    // into the environment.
    if (password.empty())
        command += " -p";
    else
        environment.push_back("MYSQL_PWD=" + password);
    if (m_shell.RunInTerminal(command, environment) != 0)
        Say(MonitorText::TerminalMissing, MessageIcon::Exclamation, client);
}

void DesktopActions::OpenServiceView() {
    // Without a user service manager the view can only fail.
    if (!m_servicesAvailable)
        return Say(MonitorText::NoServiceManager, MessageIcon::Information);
    // ShowServices fills `program` with what it tried to run, so a failure message can name it.
    std::string program;
    if (m_shell.ShowServices({CApacheServer::kServiceName, CMySQLServer::kServiceName}, program) !=
        0)
        Say(MonitorText::TerminalMissing, MessageIcon::Exclamation, program);
}

void DesktopActions::OpenServerLogs() {
    const std::string& dir = m_install.Dir();
    std::string apacheLog = ReadDirective(FormatPath(fmt::kHttpdConf, dir), "ErrorLog");
    // A relative or missing ErrorLog is taken under the Apache directory. For example,
    // "logs/err.log" becomes the Apache directory plus "logs/err.log", and no directive gives
    // "logs/error.log".
    if (apacheLog.empty() || apacheLog.front() != '/')
        apacheLog = FormatPath(fmt::kApacheDir, dir) +
                    (apacheLog.empty() ? std::string("logs/error.log") : apacheLog);
    // Both spellings of the MySQL option are tried, the dashed one first.
    std::string mysqlLog = ReadDirective(FormatPath(fmt::kMyCnf, dir), "log-error");
    if (mysqlLog.empty())
        mysqlLog = ReadDirective(FormatPath(fmt::kMyCnf, dir), "log_error");
    // A relative or missing MySQL log is placed under the install's Server/MySQL/data/ directory,
    // with "mysqld.err" as the default name.
    if (mysqlLog.empty() || mysqlLog.front() != '/')
        mysqlLog = FormatPath("%sServer/MySQL/data/", dir) +
                   (mysqlLog.empty() ? std::string("mysqld.err") : mysqlLog);
    std::string missing;
    // Each log that exists is opened on its own. The missing ones are joined one per line into a
    // single information box instead of one box each.
    for (const std::string& log : {apacheLog, mysqlLog}) {
        if (FileExists(log))
            OpenFile(log);
        else
            missing += (missing.empty() ? "" : "\n") + log;
    }
    if (!missing.empty())
        Say(MonitorText::FileMissing, MessageIcon::Information, missing);
}

} // namespace hvx
