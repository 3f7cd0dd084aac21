#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QLabel;

namespace hvx {

class Autostart;
class CHoverButton;
class MessageSink;
class Processes;
class Shell;
class SteadyClock;
struct SettingsDeps;

// The main window until the monitor window takes its place: a plain window captioned
// with string 104 that shows itself on command 130 and offers the language commands in
// its context menu. It does not show server state.
class MonitorPlaceholderWindow : public QWidget {
    Q_OBJECT
public:
    MonitorPlaceholderWindow(std::string installDir, MessageSink& messages,
                             QWidget* parent = nullptr);

    ~MonitorPlaceholderWindow() override;

    // Makes the settings commands (4 and 132: the settings sheet, 189: the PHP extension
    // dialog) work, with the system services they need.
    void EnableSettings(Processes& processes, Shell& shell, Autostart& autostart);

    bool SettingsEnabled() const { return m_settings != nullptr; }

    // Runs a command id as the monitor window would; unknown ids are ignored.
    void OnCommand(int command);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string m_installDir;
    MessageSink& m_messages;
    CHoverButton* m_settingsButton = nullptr;
    std::unique_ptr<SteadyClock> m_clock;
    std::unique_ptr<SettingsDeps> m_settings;
};

} // namespace hvx
