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

void HeadlessMonitorView::SetControlText(int controlId, const std::string& text) {
    // The DDNS status lines are what the user reads about the two accounts; the server
    // state texts are printed from the state observer, the version label once by the host.
    const char* name = controlId == kControlHalvexnetStatus ? "halvexnet: "
                       : controlId == kControlDnipStatus    ? "dnip: "
                                                            : nullptr;
    if (!name)
        return;
    auto& last = m_lastText[controlId];
    if (last == text)
        return;
    // Before any update the line holds only the service's name: nothing to report.
    const unsigned nameString =
        controlId == kControlHalvexnetStatus ? kStringHalvexnetService : kStringDnipService;
    if (last.empty() && text == LoadLangString(nameString)) {
        last = text;
        return;
    }
    last = text;
    Print(name, text);
}

void HeadlessMonitorView::SetButtonCaption(int, const std::string&) {}
void HeadlessMonitorView::EnableButton(int, bool) {}
void HeadlessMonitorView::SetCheckBox(int, bool) {}
void HeadlessMonitorView::EnableCheckBox(int, bool) {}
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
