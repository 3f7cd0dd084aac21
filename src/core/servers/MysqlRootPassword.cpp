/*
 * Sets MariaDB's root password by piping SQL statements into the install's own mysql client and
 * judging its exit and output. ApplyMysqlRootPassword checks the new password, runs the client
 * with the current password in its environment, waits for it with a bounded poll and turns its
 * output into a message. ChangeMysqlRootPassword wraps that with the stored password: it applies
 * first, stores after, and applies the old password back when storing fails.
 */
#include "core/servers/MysqlRootPassword.h"

#include "core/common/LastOutputLine.h"
#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"

namespace hvx {

namespace {

constexpr unsigned kWaitMs = 30000;
constexpr unsigned kPollMs = 50;

// A string literal of SQL: quotes doubled, backslashes escaped.
std::string SqlLiteral(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "''";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::string MysqlRootPasswordStatements(const std::string& wanted) {
    const std::string literal = SqlLiteral(wanted);
    // root@localhost first: when that fails, nothing has changed.
    return "ALTER USER 'root'@'localhost' IDENTIFIED BY " + literal +
           ";\nALTER USER IF EXISTS 'root'@'127.0.0.1' IDENTIFIED BY " + literal +
           ";\nFLUSH PRIVILEGES;\n";
}

bool ApplyMysqlRootPassword(Processes& processes, std::string_view installDir,
                            const std::string& current, const std::string& wanted,
                            std::string& error) {
    if (wanted.empty()) {
        error = "the new password is empty";
        return false;
    }
    // The three-character string holds the NUL byte, at which a plain literal would stop.
    if (wanted.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        error = "the password cannot contain line breaks";
        return false;
    }
    if (wanted.size() > kMaxMysqlRootPassword) {
        error =
            "the password is longer than " + std::to_string(kMaxMysqlRootPassword) + " characters";
        return false;
    }
    const std::string client = FormatPath(fmt::kMysqlBinDir, installDir) + "mysql.exe";
    LaunchOptions options;
    options.hidden = true;
    options.keepOutput = true;
    options.title = "MySQL password";
    options.input = MysqlRootPasswordStatements(wanted);
    // An empty MYSQL_PWD replaces one the program itself may have inherited.
    options.environment = {"MYSQL_PWD=" + current};
    ProcessInfo info;
    // Only -uroot and --batch go on the command line; the statements arrive on standard input.
    const unsigned err =
        processes.CreateProcess("\"" + client + "\" -uroot --batch", options, &info);
    if (err != 0) {
        error = "the MySQL client " + client + " could not be started (error " +
                std::to_string(err) + ")";
        return false;
    }
    std::optional<ChildExit> exit;
    // Polls every kPollMs; waited counts the sleeps, so the limit is 600 polls of 50 ms rather
    // than a measured clock.
    for (unsigned waited = 0; !(exit = processes.TakeChildExit(info.processId));
         waited += kPollMs) {
        if (waited >= kWaitMs) {
            // After 30000 ms of waits the client is ended and the call fails.
            processes.EndProcess(info.processId, true);
            error =
                "the MySQL client did not finish within " + std::to_string(kWaitMs / 1000) + " s";
            return false;
        }
        processes.Sleep(kPollMs);
    }
    if (exit->exitCode == 0)
        return true;
    const std::string& out = exit->output;
    // The output is matched by its English texts: a refused login and an unreachable server get
    // their own advice; anything else shows the client's last output line or, when that is empty,
    // its exit code.
    if (out.find("Access denied") != std::string::npos)
        error = "the server refused the stored password for root: " + LastOutputLine(out);
    else if (out.find("Can't connect") != std::string::npos)
        error = "MySQL is not running; start it, then change the password (" + LastOutputLine(out) +
                ")";
    else
        error = LastOutputLine(out).empty()
                    ? "the MySQL client ended with code " + std::to_string(exit->exitCode)
                    : LastOutputLine(out);
    return false;
}

namespace {

// Read as the monitor reads it: at most kMaxMysqlRootPassword characters.
std::string StoredPassword(std::string_view installDir) {
    return ReadProfileString(ini::kSectionMysql, ini::kMysqlRootPass, ini::kDefaultPassword,
                             IniPath(installDir), kMaxMysqlRootPassword + 1);
}

} // namespace

bool ChangeMysqlRootPassword(Processes& processes, std::string_view installDir,
                             const std::string& wanted, std::string& error) {
    const std::string current = StoredPassword(installDir);
    // The server changes first, so a refusal leaves both the server and the file as they were.
    if (!ApplyMysqlRootPassword(processes, installDir, current, wanted, error))
        return false;
    std::string why;
    if (WriteProfileString(ini::kSectionMysql, ini::kMysqlRootPass, wanted, IniPath(installDir),
                           why))
        return true;
    // Not stored: the server goes back to the stored password, which the stops use.
    std::string back;
    // The roles swap: wanted now signs in and current is the password set back.
    if (ApplyMysqlRootPassword(processes, installDir, wanted, current, back))
        error = "the new password could not be stored (" + why + "); the server keeps the old one";
    else
        error = "the new password could not be stored (" + why +
                "), and the server could not be given the old one back (" + back +
                "): it now has the new one";
    return false;
}

bool MysqlRootPasswordIsDefault(std::string_view installDir) {
    // Also true when the key is absent, since the read then returns the same ini::kDefaultPassword
    // it was given as default.
    return StoredPassword(installDir) == ini::kDefaultPassword;
}

} // namespace hvx
