/*
 * Picks a short reason for a failed MariaDB start out of its error log text, scanning each line
 * once for an "[ERROR]" marker and for a "[halvex:mysqld]" note.
 */
#include "core/servers/MysqlStartLog.h"

#include "core/common/TrimBlanks.h"

namespace hvx {

namespace {

constexpr std::size_t kMaxReason = 300;

// The text after `marker` on `line`, or nothing when the line has no such marker.
std::string_view After(std::string_view line, std::string_view marker) {
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos)
        return {};
    return TrimBlanks(line.substr(at + marker.size()));
}

} // namespace

std::string MysqlStartFailureLine(std::string_view logText) {
    std::string_view firstError;
    std::string_view lastNote;
    while (!logText.empty()) {
        const std::size_t nl = logText.find('\n');
        const std::string_view line = logText.substr(0, nl);
        logText = nl == std::string_view::npos ? std::string_view() : logText.substr(nl + 1);
        // Only the first error is kept; a line whose text after "[ERROR]" is exactly "Aborting"
        // never counts.
        if (const std::string_view error = After(line, "[ERROR]");
            !error.empty() && firstError.empty() && error != "Aborting")
            firstError = error;
        if (const std::string_view note = After(line, "[halvex:mysqld]"); !note.empty())
            lastNote = note;
    }
    const std::string_view reason = !firstError.empty() ? firstError : lastNote;
    // Capped at kMaxReason (300) bytes.
    return std::string(reason.substr(0, kMaxReason));
}

} // namespace hvx
