/*
 * Writes a MonitorStatus as one tab-separated line that starts with "status" and continues with
 * key=value fields, reads such a line back, and builds the readable lines for one server's state
 * and failure. Format writes the monitor's own fields, then the same ten fields for apache and
 * then for mysql, each key prefixed with the server's name. Parse requires the first field to be
 * "status", then fills a default MonitorStatus from the keys it knows and skips all others, so
 * field order does not matter and absent fields keep their defaults. Clean keeps values free of
 * tabs and line ends, which would break the split; an '=' inside a value is harmless because each
 * field is split at its first '='.
 */
#include "core/headless/MonitorStatus.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace hvx {

namespace {

constexpr std::string_view kPrefix = "status";

// A value may not carry the field or line separators.
std::string Clean(std::string_view value) {
    // Each tab, newline or carriage return becomes one space, so the length stays the same: "a\tb"
    // becomes "a b".
    std::string out;
    for (char c : value)
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

// The whole text must be a decimal int: "", "12x", " 3", "+3" or a value out of range all give
// nothing; a leading '-' is accepted.
std::optional<int> ToInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Each key is the server's name plus a suffix; ReadServerField must know the same suffixes, or the
// field is lost when read back.
void AppendServer(std::string& line, std::string_view name, const ServerStatus& s) {
    const std::string n(name);
    line += "\t" + n + "=" + std::to_string(s.state);
    line += "\t" + n + "_service=" + (s.serviceMode ? "1" : "0");
    line += "\t" + n + "_restart=" + (s.restartPending ? "1" : "0");
    line += "\t" + n + "_address=" + Clean(s.address);
    line += "\t" + n + "_failures=" + std::to_string(s.failures);
    line += "\t" + n + "_failure=" + Clean(s.failure);
    line += "\t" + n + "_pid=" + std::to_string(s.pid);
    line += "\t" + n + "_failure_kind=" + Clean(s.failureKind);
    line += "\t" + n + "_failed=" + (s.failureStands ? "1" : "0");
    line += "\t" + n + "_detail=" + Clean(s.detail);
}

// Matches the name as a prefix, then dispatches on the rest: with "apache", "apache_pid" leaves
// "_pid". A key like "apachex" returns false here and is then tried for mysql, where it fails too
// and is skipped.
bool ReadServerField(std::string_view key, std::string_view value, std::string_view name,
                     ServerStatus& s) {
    if (key.substr(0, name.size()) != name)
        return false;
    const std::string_view rest = key.substr(name.size());
    if (rest.empty()) {
        const auto v = ToInt(value);
        // A value that is not a number, or lies outside the range from Running to Stopping,
        // becomes -1, which ServerStateWord shows as "unknown".
        s.state = (v && *v >= Running && *v <= Stopping) ? *v : -1;
    } else if (rest == "_service") {
        s.serviceMode = value == "1";
    } else if (rest == "_restart") {
        s.restartPending = value == "1";
    } else if (rest == "_address") {
        s.address = std::string(value);
    } else if (rest == "_failures") {
        // An unreadable count reads as 0, and a negative one is raised to 0 before the cast, so it
        // cannot wrap to a huge unsigned value.
        s.failures = static_cast<unsigned>(std::max(0, ToInt(value).value_or(0)));
    } else if (rest == "_failure") {
        s.failure = std::string(value);
    } else if (rest == "_pid") {
        s.pid = std::max(0, ToInt(value).value_or(0));
    } else if (rest == "_failure_kind") {
        s.failureKind = std::string(value);
    } else if (rest == "_failed") {
        s.failureStands = value == "1";
    } else if (rest == "_detail") {
        s.detail = std::string(value);
    } else {
        return false;
    }
    return true;
}

} // namespace

std::string MonitorStatus::Format() const {
    std::string line(kPrefix);
    line += "\tpid=" + std::to_string(pid);
    line += std::string("\tmode=") + (headless ? "headless" : "window");
    line += "\tdir=" + Clean(installDir);
    line += "\tmessages=" + std::to_string(messages);
    line += "\tmessage=" + Clean(lastMessage);
    AppendServer(line, "apache", apache);
    AppendServer(line, "mysql", mysql);
    return line;
}

std::optional<MonitorStatus> MonitorStatus::Parse(std::string_view line) {
    // Any trailing line ends are removed so they do not stick to the last field's value.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    std::vector<std::string_view> fields;
    // Always yields at least one field: "status" alone gives one field and a default status, while
    // an empty line gives one empty field and is rejected below.
    for (std::size_t start = 0;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (fields.empty() || fields[0] != kPrefix)
        return std::nullopt;
    MonitorStatus status;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const auto eq = fields[i].find('=');
        // A field without '=' is skipped.
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = fields[i].substr(0, eq);
        const std::string_view value = fields[i].substr(eq + 1);
        if (key == "pid")
            status.pid = ToInt(value).value_or(0);
        else if (key == "mode")
            status.headless = value == "headless";
        else if (key == "dir")
            status.installDir = std::string(value);
        else if (key == "messages")
            status.messages = static_cast<unsigned>(std::max(0, ToInt(value).value_or(0)));
        else if (key == "message")
            status.lastMessage = std::string(value);
        else if (!ReadServerField(key, value, "apache", status.apache))
            ReadServerField(key, value, "mysql", status.mysql); // unknown keys: newer peers
    }
    return status;
}

// The -1 that Parse stores for a bad state, like any other unlisted value, gives "unknown".
std::string_view ServerStateWord(int state) {
    switch (state) {
    case Running:
        return "Running";
    case Stopped:
        return "Stopped";
    case Starting:
        return "Starting";
    case Stopping:
        return "Stopping";
    default:
        break;
    }
    return "unknown";
}

// The address is added only while Running, the detail only while Starting or Stopping, and
// "(service)" in any state: Starting with detail X in service mode gives "mysql: Starting (X)
// (service)".
std::string ServerStateLine(std::string_view server, const ServerStatus& status) {
    std::string line = std::string(server) + ": " + std::string(ServerStateWord(status.state));
    if (status.state == Running && !status.address.empty())
        line += " on " + status.address;
    if ((status.state == Starting || status.state == Stopping) && !status.detail.empty())
        line += " (" + status.detail + ")";
    if (status.serviceMode)
        line += " (service)";
    return line;
}

// None gives an empty word, which ServerFailureLine takes as no failure; Other and any unlisted
// value give "other".
std::string_view ServerFailureKindWord(ServerFailure::Kind kind) {
    switch (kind) {
    case ServerFailure::Kind::None:
        return {};
    case ServerFailure::Kind::PortTaken:
        return "port-taken";
    case ServerFailure::Kind::ProgramMissing:
        return "program-missing";
    case ServerFailure::Kind::NoRights:
        return "no-rights";
    case ServerFailure::Kind::ConfigBroken:
        return "config-broken";
    case ServerFailure::Kind::EndedAtStart:
        return "ended-at-start";
    case ServerFailure::Kind::StopRefused:
        return "stop-refused";
    case ServerFailure::Kind::Other:
        break;
    }
    return "other";
}

// Empty unless the failure still stands and has a kind; otherwise "SERVER failure: KIND", with ":
// REASON" added only when there is a reason text.
std::string ServerFailureLine(std::string_view server, const ServerStatus& status) {
    if (!status.failureStands || status.failureKind.empty())
        return {};
    std::string line = std::string(server) + " failure: " + status.failureKind;
    if (!status.failure.empty())
        line += ": " + status.failure;
    return line;
}

} // namespace hvx
