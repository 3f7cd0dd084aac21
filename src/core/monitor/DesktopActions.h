#pragma once

#include "core/monitor/MonitorInstall.h"
#include "core/system/Shell.h"

#include <functional>
#include <string>

namespace hvx {

// What the monitor opens with the desktop's programs: the local pages, the maker's pages,
// the change log, the servers' logs, the MySQL console in a terminal and the service
// manager's view of the two services. What cannot be opened is said in a message box.
class DesktopActions {
public:
    // `pagePort`: where Apache answers now (ServerPanel::ListenPort).
    DesktopActions(const MonitorInstall& install, Shell& shell, MessageSink& messages,
                   bool servicesAvailable, std::function<std::string()> pagePort);

    // "http://127.0.0.1:<port>/" and friends: the address command 169, 140 or 145 opens;
    // empty for any other command.
    std::string PageAddress(int command) const;

    // Whether `command` is one of these (the pages, the maker's pages, the change log, the
    // console, the service view, the logs); Run does it.
    static bool Handles(int command);
    void Run(int command);

    // Opens `url` in the desktop's browser (a site of the Sites submenu); a failure is said.
    void OpenUrl(const std::string& url);

private:
    void OpenPage(int command);
    void OpenMakerPage(const char* path);
    void OpenAbout();
    void OpenChangeLog();
    void OpenMysqlConsole();
    void OpenServiceView();
    void OpenServerLogs();
    void OpenFile(const std::string& path);
    std::string MysqlClientPath() const;
    void Say(MonitorText text, MessageIcon icon, std::string_view a1 = {},
             std::string_view a2 = {});

    const MonitorInstall& m_install;
    Shell& m_shell;
    MessageSink& m_messages;
    bool m_servicesAvailable;
    std::function<std::string()> m_pagePort;
};

} // namespace hvx
