#pragma once

#include "core/monitor/MonitorView.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace hvx {

// The monitor's view without windows: what a user must learn (messages, the DDNS status
// lines, the notifiers' announcements) becomes one line of text each; what only a window
// could show (captions, buttons, check boxes, the window itself) is dropped. The server
// states come from the controller's state observer (see HeadlessMonitor), not from the
// localised status texts.
class HeadlessMonitorView : public MonitorView {
public:
    using LineSink = std::function<void(std::string_view line)>;
    using QuitHandler = std::function<void(int exitCode)>;

    HeadlessMonitorView(LineSink out, QuitHandler quit);

    void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
    void SetWindowTitle(const std::string& text) override;
    void ShowServerState(MonitorServer server, ServerState state, const std::string& text) override;
    void SetServerButtons(MonitorServer server, const std::string& startStop,
                          const std::string& restart) override;
    void EnableStartStop(MonitorServer server, bool enabled) override;
    void EnableRestart(MonitorServer server, bool enabled) override;
    void ShowServiceMode(MonitorServer server, bool on) override;
    void EnableServiceMode(MonitorServer server, bool enabled) override;
    void ShowAccountStatus(MonitorAccount account, const std::string& text) override;
    void ShowVersion(const std::string& text) override;
    void ShowWindow() override;
    void HideWindow() override;
    void MinimizeWindow() override;
    bool AddTrayIcon(const std::string& tooltip, const std::string& balloonTitle,
                     const std::string& balloonText, int balloonSeconds) override;
    void RemoveTrayIcon() override;
    void CreateNotifiers(const NotifierLook& look) override;
    void PopupNotifier(MonitorNotifier which, const std::string& text, unsigned showMs,
                       unsigned stayMs, unsigned hideMs) override;
    void OpenSettingsSheet(int page) override;
    void OpenPhpExtensions() override;
    void Quit(int exitCode) override;
    // Without windows a failure the command line reports is printed like any other.
    void NoteFailure(const std::string& text) override;

    // Writes one line (texts with line breaks become one line).
    void Print(std::string_view prefix, std::string_view text);

    // Messages shown so far, and the last one as printed (without its "error: " mark).
    unsigned MessageCount() const { return m_messageCount; }
    const std::string& LastMessage() const { return m_lastMessage; }

private:
    LineSink m_out;
    QuitHandler m_quit;
    std::map<MonitorAccount, std::string> m_lastText; // the DDNS status lines as last printed
    unsigned m_messageCount = 0;
    std::string m_lastMessage;
};

} // namespace hvx
