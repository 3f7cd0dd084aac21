#pragma once

#include "core/app/MonitorAppHost.h"
#include "ui/app/QtMessageSink.h"
#include "ui/app/SingleInstanceChannel.h"

#include <memory>

namespace hvx {

class Autostart;
class MonitorPlaceholderWindow;
class Processes;
class Shell;

// The monitor's start-up host on Qt: message boxes, the single-instance channel and the
// main window's event loop.
class QtMonitorAppHost : public MonitorAppHost {
public:
    QtMonitorAppHost();
    ~QtMonitorAppHost() override;

    void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
    std::string ProgramPath() override;
    std::string SystemLocale() override;
    void InstallMenuHook() override;
    void RemoveMenuHook() override;
    bool AcquireSingleInstance() override;
    void SendCommandToRunningInstance(int command) override;
    int RunMainWindow() override;

    // The system services the settings sheet and the extension dialog use; without them
    // the window leaves those commands off.
    void SetSettingsServices(Processes* processes, Shell* shell, Autostart* autostart) {
        m_processes = processes;
        m_shell = shell;
        m_autostart = autostart;
    }

private:
    QtMessageSink m_messages;
    SingleInstanceChannel m_channel;
    std::unique_ptr<MonitorPlaceholderWindow> m_window;
    Processes* m_processes = nullptr;
    Shell* m_shell = nullptr;
    Autostart* m_autostart = nullptr;
};

} // namespace hvx
