#pragma once

#include "core/app/MonitorAppHost.h"
#include "core/net/HttpTransport.h"
#include "core/servers/ServerContext.h"
#include "core/system/HostNetwork.h"
#include "core/system/Processes.h"
#include "core/system/Shell.h"
#include "host/SingleInstanceChannel.h"
#include "ui/toolkit/QtMessageSink.h"

#include <functional>
#include <memory>
#include <string>

namespace hvx {

class Autostart;
class CMonitorController;
class CMonitorDlg;
class CServerControl;

// What the monitor's window needs from the program: the system pieces that main() builds
// from the platform layer (the user interface never reaches into it), each outliving the
// host.
struct QtMonitorWiring {
    // Full path of the running program, and the system's locale name.
    std::function<std::string()> programPath;
    std::function<std::string()> systemLocale;
    // The server objects' context (processes, service manager, network).
    ServerContext& servers;
    Shell& shell;         // pages, folders, files, terminal programs
    Processes& processes; // starts the updater
    HostNetwork& network; // the owner of a taken port, the local address
    // Used only on the request runner's thread (DDNS, version check).
    HttpTransport& http;
    // The login entry the settings sheet's basic page writes; null: no settings sheet.
    Autostart* autostart = nullptr;
    // The channel a second start talks to; null: the host makes its own.
    SingleInstanceChannel* channel = nullptr;
    // Called once the controller exists, before the window shows: the place to hand it
    // the channel's request handler, signal handling and the like. Also called with the
    // controller's end (`ready` false) before it goes away.
    std::function<void(CMonitorController& controller, CServerControl& apache,
                       CServerControl& mysql, bool ready)>
        onController;
    // False (--no-autostart): the start-up timer starts no server.
    bool autoStartServers = true;
    // Starts the monitor again once this one has let go of its channel (a language
    // change); false with the reason. Empty: the monitor just ends.
    std::function<bool(std::string& error)> relaunch{};
};

// The monitor's start-up host on Qt: message boxes, the single-instance channel, and the
// status window with its controller for the life of the event loop.
class QtMonitorAppHost : public MonitorAppHost {
public:
    explicit QtMonitorAppHost(QtMonitorWiring wiring);
    ~QtMonitorAppHost() override;

    void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
    std::string ProgramPath() override;
    std::string SystemLocale() override;
    void InstallMenuHook() override;
    void RemoveMenuHook() override;
    bool AcquireSingleInstance() override;
    void ShowRunningInstance() override;
    int RunMainWindow() override;
    void LogNote(std::string_view note) override;

    // The window while RunMainWindow runs, else null.
    CMonitorDlg* Window() const { return m_window.get(); }

private:
    QtMonitorWiring m_wiring;
    QtMessageSink m_messages;
    std::unique_ptr<SingleInstanceChannel> m_ownChannel;
    SingleInstanceChannel& m_channel;
    std::unique_ptr<CMonitorDlg> m_window;
};

} // namespace hvx
