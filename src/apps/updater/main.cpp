#include "core/net/ServiceAddresses.h"
#include "core/updater/CUpdaterController.h"
#include "core/updater/ThreadWorkerLauncher.h"
#include "platform/posix/CurlFileDownloader.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixFileReplacer.h"
#include "platform/posix/PosixProcesses.h"
#include "ui/common/QtTimerHost.h"
#include "ui/updater/CUpdaterDlg.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HVX_Update"));
    static hvx::PosixFileReplacer fileReplacer;
    hvx::SetFileReplacer(&fileReplacer);

    const std::string& installDir = hvx::GetInstallDir();
    hvx::CurlHttpTransport transport;
    hvx::CurlFileDownloader downloader;
    hvx::PosixProcesses processes;
    hvx::QtTimerHost timers;
    hvx::CUpdaterDlg dialog;
    // Declared last: it goes first, stopping and waiting for a running download while the
    // dialog it reports to still exists.
    hvx::CUpdaterController controller(installDir, hvx::ServiceAddresses::Load(installDir),
                                       transport, downloader, processes, timers, dialog,
                                       std::make_unique<hvx::ThreadWorkerLauncher>());
    dialog.SetCancelHandler([&controller] { controller.Cancel(); });
    dialog.show();
    controller.Start();
    return app.exec();
}
