#include "core/monitor/TrayStatus.h"

namespace hvx {

namespace {

// At most `limit` bytes of `text`, cut before a UTF-8 character rather than inside one,
// with "..." when something was cut.
std::string Shortened(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

} // namespace

TrayBadge TrayStatus::Decide(const Server& apache, const Server& mysql) {
    if (apache.failed || mysql.failed)
        return TrayBadge::Failure;
    const int running = (apache.state == Running ? 1 : 0) + (mysql.state == Running ? 1 : 0);
    if (running == 2)
        return TrayBadge::BothRunning;
    return running == 1 ? TrayBadge::OneRunning : TrayBadge::NoneRunning;
}

void TrayStatus::NoteState(MonitorServer server, ServerState state, const std::string& text) {
    Server& s = Of(server);
    if (state != s.state && (state == Running || state == Starting)) {
        s.failed = false;
        s.reason.clear();
    }
    s.state = state;
    s.stateText = text;
}

void TrayStatus::NoteFailure(MonitorServer server, const std::string& reason) {
    Server& s = Of(server);
    s.failed = true;
    s.reason = reason;
}

std::string TrayStatus::Tooltip(const std::string& firstLine) const {
    std::string tip = firstLine;
    for (const auto& [label, s] : {std::pair<const char*, const Server&>{"Apache", m_apache},
                                   std::pair<const char*, const Server&>{"MySQL", m_mysql}}) {
        if (!tip.empty())
            tip += '\n';
        tip += std::string(label) + ": " + s.stateText;
        if (s.failed && !s.reason.empty())
            tip += " - " + Shortened(s.reason, kReasonMaxChars);
    }
    return tip;
}

} // namespace hvx
