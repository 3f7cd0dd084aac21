#include "core/app/CMonitorApp.h"
#include "core/servers/CServerControl.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixServerPlatform.h"
#include "platform/posix/SystemLocale.h"
#include "ui/app/QtMonitorAppHost.h"
#include "ui/common/QtTimerHost.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(true);

  // Process-wide objects that exist before the application object runs and end
  // after it: the system handles (service manager, process list) and the 700 ms
  // server status poller, which walks an empty server table until server
  // objects register.
  hvx::PosixServerPlatform servers;
  hvx::QtTimerHost statusTimer;
  hvx::CServerControl::StartStatusTimer(statusTimer);
  // The HTTP requests of the DDNS clients and the version check run on the
  // window's request thread, the only user of this transport.
  hvx::CurlHttpTransport http;

  hvx::QtMonitorAppHost host(hvx::QtMonitorWiring{
      [] { return hvx::ProgramPath(); }, [] { return hvx::SystemLocale(); },
      servers.Context(), servers.Shell(), servers.Processes(),
      servers.Network(), http});
  hvx::CMonitorApp monitor;
  return monitor.Run(host);
}
