#include "core/headless/MysqlAddress.h"

#include "core/common/AsciiCase.h"
#include "core/common/StripQuotes.h"
#include "core/common/TextFile.h"
#include "core/config/InstallLayout.h"

#include <string_view>

namespace hvx {

namespace {

// Strips blanks and tabs at both ends before the quote marks, so a line such as port = "3307"
// gives 3307.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return StripQuotes(s, QuoteMarks::DoubleOrSingle);
}

} // namespace

std::string ReadMysqlAddress(const std::string& installDir) {
    const auto bytes = ReadFileBytes(FormatPath(fmt::kMyCnf, installDir));
    if (!bytes)
        return {};
    // Each later setting replaces an earlier one, so the last port or bind-address in a server
    // section wins.
    std::string host = "127.0.0.1";
    std::string port = "3306";
    bool inServer = false;
    for (const std::string& raw : SplitTextLines(*bytes)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const std::string section = ToLowerAscii(std::string(line));
            // Any other header, such as [client], ends the server section, so its keys are
            // ignored; headers compare without case.
            inServer = section == "[mysqld]" || section == "[server]" || section == "[mariadb]";
            continue;
        }
        if (!inServer)
            continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string key = ToLowerAscii(std::string(Trim(line.substr(0, eq))));
        // bind_address and bind-address are the same key.
        for (char& c : key)
            if (c == '_')
                c = '-';
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key == "port" && !value.empty())
            port = std::string(value);
        else if (key == "bind-address" && !value.empty() && value != "0.0.0.0" && value != "*" &&
                 value != "::")
            host = std::string(value);
    }
    return host + ":" + port;
}

} // namespace hvx
