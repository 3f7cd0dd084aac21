#include "core/headless/HeadlessMonitorView.h"

#include "core/common/MessageLine.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/MonitorCommands.h"

namespace hvx {

namespace {

std::string_view NotifierName(MonitorNotifier which) {
    switch (which) {
    case MonitorNotifier::Halvexnet:
        return "halvexnet";
    case MonitorNotifier::Dnip:
        return "dnip";
    case MonitorNotifier::Update:
        break;
    }
    return "update";
}

} // namespace

HeadlessMonitorView::HeadlessMonitorView(LineSink out, QuitHandler quit)
    : m_out(std::move(out)), m_quit(std::move(quit)) {}

void HeadlessMonitorView::Print(std::string_view prefix, std::string_view text) {
    if (m_out)
        m_out(std::string(prefix) + MessageOnOneLine(text));
}

void HeadlessMonitorView::ShowMessage(std::string_view caption, std::string_view text,
                                      MessageIcon icon) {
    const char* kind = icon == MessageIcon::Stop          ? "error"
                       : icon == MessageIcon::Exclamation ? "warning"
                                                          : "message";
    (void)caption; // always the program's name
    ++m_messageCount;
    m_lastMessage = MessageOnOneLine(text);
    Print(std::string(kind) + ": ", text);
}

void HeadlessMonitorView::NoteFailure(const std::string& text) {
    ShowMessage({}, text, MessageIcon::Exclamation);
}

void HeadlessMonitorView::SetWindowTitle(const std::string&) {}

// The server states are printed from the state observer, the version once by the host.
void HeadlessMonitorView::ShowServerState(MonitorServer, ServerState, const std::string&) {}
void HeadlessMonitorView::SetServerButtons(MonitorServer, const std::string&, const std::string&) {}
void HeadlessMonitorView::EnableStartStop(MonitorServer, bool) {}
void HeadlessMonitorView::EnableRestart(MonitorServer, bool) {}
void HeadlessMonitorView::ShowServiceMode(MonitorServer, bool) {}
void HeadlessMonitorView::EnableServiceMode(MonitorServer, bool) {}
void HeadlessMonitorView::ShowVersion(const std::string&) {}

// The DDNS status lines are what the user reads about the two accounts.
void HeadlessMonitorView::ShowAccountStatus(MonitorAccount account, const std::string& text) {
    auto& last = m_lastText[account];
    if (last == text)
        return;
    // Before any update the line holds only the service's name: nothing to report.
    const bool halvexnet = account == MonitorAccount::Halvexnet;
    if (last.empty() &&
        text == LoadLangString(halvexnet ? kStringHalvexnetService : kStringDnipService)) {
        last = text;
        return;
    }
    last = text;
    Print(halvexnet ? "halvexnet: " : "dnip: ", text);
}

void HeadlessMonitorView::ShowWindow() {}
void HeadlessMonitorView::HideWindow() {}
void HeadlessMonitorView::MinimizeWindow() {}

// Nothing to dock, and nothing to retry: the monitor has no tray and needs none.
bool HeadlessMonitorView::AddTrayIcon(const std::string&, const std::string&, const std::string&,
                                      int) {
    return true;
}

void HeadlessMonitorView::RemoveTrayIcon() {}
void HeadlessMonitorView::CreateNotifiers(const NotifierLook&) {}

void HeadlessMonitorView::PopupNotifier(MonitorNotifier which, const std::string& text, unsigned,
                                        unsigned, unsigned) {
    // The notice asks a question no one can click here: say which command answers it.
    if (which == MonitorNotifier::Update) {
        Print(std::string(NotifierName(which)) + ": ",
              "a new release was found; 'Halvex5 --update --yes' installs it");
        return;
    }
    Print(std::string(NotifierName(which)) + ": ", text);
}

void HeadlessMonitorView::OpenSettingsSheet(int) {
    Print("", "The settings sheet needs the monitor window: start Halvex5 on a display, or edit "
              "Halvex5.ini and the servers' configuration files.");
}

void HeadlessMonitorView::OpenPhpExtensions() {
    Print("", "The PHP extension dialog needs the monitor window: start Halvex5 on a display, or "
              "edit the extension lines of Server/PHP4/PHP.INI.");
}

void HeadlessMonitorView::Quit(int exitCode) {
    if (m_quit)
        m_quit(exitCode);
}

} // namespace hvx
