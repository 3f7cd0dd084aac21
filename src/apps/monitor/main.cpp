#include "core/app/CMonitorApp.h"
#include "core/servers/CServerControl.h"
#include "platform/posix/DesktopAutostart.h"
#include "platform/posix/PosixFileReplacer.h"
#include "platform/posix/PosixServerPlatform.h"
#include "ui/app/QtMonitorAppHost.h"
#include "ui/common/QtTimerHost.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);

    // Every file the monitor writes (Halvex5.ini, the servers' configuration) is replaced
    // under a lock, flushed to the disk and with its permissions from the first byte.
    static hvx::PosixFileReplacer fileReplacer;
    hvx::SetFileReplacer(&fileReplacer);

    // Process-wide objects that exist before the application object runs and end after
    // it: the system handles (service manager, process list) and the 700 ms server status
    // poller, which walks an empty server table until server objects register.
    hvx::PosixServerPlatform servers;
    hvx::QtTimerHost statusTimer;
    hvx::CServerControl::StartStatusTimer(statusTimer);

    hvx::QtMonitorAppHost host;
    hvx::DesktopAutostart autostart;
    host.SetSettingsServices(&servers.Processes(), &servers.Shell(), &autostart);
    hvx::CMonitorApp monitor;
    return monitor.Run(host);
}
