/*
 * Runs the updater as a Qt dialog program. It first installs the POSIX file replacer, so every
 * later write of install files goes through it. It then builds the network, signature, hashing,
 * process, lock and timer objects and hands them, with the dialog, to CUpdaterController. The
 * controller's Start begins the work, and app.exec runs the event loop until the program quits.
 */
#include "core/net/ServiceAddresses.h"
#include "core/updater/CUpdaterController.h"
#include "core/updater/ThreadWorkerLauncher.h"
#include "platform/posix/CurlFileDownloader.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/OpenSslEd25519Verifier.h"
#include "platform/posix/OpenSslSha256Hasher.h"
#include "platform/posix/PosixDesktopOpener.h"
#include "platform/posix/PosixFileReplacer.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixUpdaterLock.h"
#include "ui/common/QtTimerHost.h"
#include "ui/updater/CUpdaterDlg.h"

#include <QApplication>

#include <memory>

// The publisher's Ed25519 public key (32 bytes in hexadecimal), set when the program is built.
#ifndef HALVEX_UPDATE_PUBLIC_KEY
#error "HALVEX_UPDATE_PUBLIC_KEY must name the publisher's public key"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HVX_Update"));
    // Static so it outlives every local here, the controller included, as SetFileReplacer
    // requires; it is set before any object below is built.
    static hvx::PosixFileReplacer fileReplacer;
    hvx::SetFileReplacer(&fileReplacer);

    const std::string& installDir = hvx::GetInstallDir();
    hvx::CurlHttpTransport transport;
    hvx::CurlFileDownloader downloader;
    // Signatures are checked against the key built into the program; the #error above stops any
    // build without one.
    const hvx::OpenSslEd25519Verifier verifier(HALVEX_UPDATE_PUBLIC_KEY);
    const hvx::OpenSslSha256Hasher hasher;
    hvx::PosixProcesses processes;
    hvx::PosixDesktopOpener opener(processes);
    hvx::PosixUpdaterLock lock;
    hvx::QtTimerHost timers;
    hvx::CUpdaterDlg dialog;
    // Declared last: it goes first, stopping and waiting for a running download while the
    // dialog it reports to still exists.
    hvx::CUpdaterController controller(installDir, hvx::ServiceAddresses::Load(installDir),
                                       transport, downloader, verifier, hasher, processes, opener,
                                       lock, timers, dialog,
                                       std::make_unique<hvx::ThreadWorkerLauncher>());
    // Set only once the controller exists, since the lambda holds a reference to it.
    dialog.SetCancelHandler([&controller] { controller.Cancel(); });
    dialog.show();
    // Start comes after show; exec's result becomes the exit code.
    controller.Start();
    return app.exec();
}
