/*
 * Reads MariaDB's option-file text and command-line options for the server's port and for single
 * option values. ForEachServerOption walks the my.cnf text line by line, tracks whether the
 * current group is a server group, and hands each option line to a callback. Reading folds the
 * file's options, then the command-line ones, into a port and a networking switch, so a later
 * setting overrides an earlier one.
 */
#include "core/servers/MysqlOptionFile.h"

#include "core/common/StripQuotes.h"
#include "core/common/TrimBlanks.h"

#include <string>
#include <vector>

namespace hvx {

namespace {

constexpr int kDefaultPort = 3306;

// Option names are the same with "-" or "_" between their words.
std::string OptionName(std::string_view name) {
    // Also lowercases ASCII letters, so "Skip-Networking" and "skip_networking" both become
    // "skip_networking".
    std::string out(TrimBlanks(name));
    for (char& c : out) {
        if (c == '-')
            c = '_';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A port number, or -1 when the text is none.
int PortNumber(std::string_view text) {
    text = TrimBlanks(text);
    text = StripQuotes(text, QuoteMarks::DoubleOrSingle);
    // Five digits at most keeps the value inside int before the range check: "65536" gives -1, and
    // "'3307'" gives 3307 once its quotes go.
    if (text.empty() || text.size() > 5)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value <= 65535 ? value : -1;
}

// "skip-networking" alone, or with a value that switches it on.
bool SwitchedOn(std::string_view value, bool hasValue) {
    if (!hasValue)
        return true;
    // Lowercased through OptionName, so "ON" and "True" count; "0", "off" or any other word leave
    // networking on.
    const std::string v = OptionName(value);
    return v == "1" || v == "on" || v == "true";
}

struct Reading {
    int port = kDefaultPort;
    bool networking = true;
    void Option(std::string_view name, std::string_view value, bool hasValue) {
        const std::string n = OptionName(name);
        // A bare "port" or an unreadable value keeps the port read so far.
        if (n == "port" && hasValue) {
            if (const int p = PortNumber(value); p >= 0)
                port = p;
        } else if (n == "skip_networking") {
            // Assigned rather than only set, so a later "skip-networking=0" turns networking back
            // on.
            networking = !SwitchedOn(value, hasValue);
        }
    }
};

bool IsServerGroup(std::string_view group) {
    const std::string g = OptionName(group);
    return g == "mysqld" || g == "server" || g == "mariadb";
}

// Calls `option` with each option of the server's groups in my.cnf, in file order.
template <typename Option> void ForEachServerOption(std::string_view myCnf, Option option) {
    bool inServerGroup = false;
    while (!myCnf.empty()) {
        const std::size_t nl = myCnf.find('\n');
        std::string_view line = TrimBlanks(myCnf.substr(0, nl));
        myCnf = nl == std::string_view::npos ? std::string_view() : myCnf.substr(nl + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A header without "]" ends the server group, as any other group does; "[ mysqld ]"
            // still matches because OptionName trims the name.
            inServerGroup =
                close != std::string_view::npos && IsServerGroup(line.substr(1, close - 1));
            continue;
        }
        if (!inServerGroup)
            continue;
        // A "#" after the value starts a comment.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = TrimBlanks(line.substr(0, hash));
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            option(line, std::string_view(), false);
        else
            option(TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1)), true);
    }
}

} // namespace

std::string ReadMysqlServerOption(std::string_view myCnf, std::string_view name) {
    const std::string wanted = OptionName(name);
    std::string value;
    ForEachServerOption(myCnf, [&](std::string_view n, std::string_view v, bool hasValue) {
        // Assigned on every match, so the last setting in file order wins; an option written
        // without "=" is ignored.
        if (hasValue && OptionName(n) == wanted) {
            value = std::string(StripQuotes(v, QuoteMarks::DoubleOrSingle));
        }
    });
    return value;
}

int ReadMysqlPort(std::string_view myCnf, std::string_view options) {
    Reading r;
    ForEachServerOption(myCnf, [&r](std::string_view n, std::string_view v, bool hasValue) {
        r.Option(n, v, hasValue);
    });

    std::vector<std::string_view> words;
    // Splits at spaces and tabs; no word is ever empty, which keeps front() below in range.
    for (std::size_t i = 0; i < options.size();) {
        while (i < options.size() && (options[i] == ' ' || options[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < options.size() && options[i] != ' ' && options[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(options.substr(start, i - start));
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view w = words[i];
        // A following word that starts with "-" is another option, so "-P --console" takes no
        // port.
        const bool next = i + 1 < words.size() && words[i + 1].front() != '-';
        if (w == "-P" || w == "--port") {
            if (next)
                r.Option("port", words[++i], true);
        } else if (w.size() > 2 && w.substr(0, 2) == "-P") {
            // "-P3307" passes "3307"; "--port=3307" goes through the "--" branch below with the
            // name "port".
            r.Option("port", w.substr(2), true);
        } else if (w.size() > 2 && w.substr(0, 2) == "--") {
            const std::string_view body = w.substr(2);
            const std::size_t eq = body.find('=');
            if (eq == std::string_view::npos)
                r.Option(body, {}, false);
            else
                r.Option(body.substr(0, eq), body.substr(eq + 1), true);
        }
    }
    // 0 when skip-networking holds after all settings, e.g. "--skip-networking" in the options
    // overrides a port from my.cnf.
    return r.networking ? r.port : 0;
}

} // namespace hvx
