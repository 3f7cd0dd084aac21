/*
 * Implements --update: RunUpdateCommand asks the host for the published release and compares it
 * with the local one. With --yes it hands the install to the running monitor or, when no monitor
 * answers, starts the updater itself. InstallUpdateHost supplies those steps from the HTTP client,
 * the monitor channel and the process starter. The exit code tells whether the install is up to
 * date, a new release exists, or the check failed.
 */
#include "core/headless/UpdateCommand.h"

#include "core/config/InstallLayout.h"
#include "core/net/CHttpClient.h"
#include "core/net/ReleaseFile.h"
#include "core/net/ServiceAddresses.h"

namespace hvx {

std::string InstallUpdateHost::FetchRemoteRelease(std::string& error) {
    CHttpClient http(m_http);
    const std::string url = ServiceAddresses::Load(m_installDir).VersionFileUrl();
    const char* body = http.Fetch(url.c_str(), false, nullptr, -1);
    // On failure the reason is the client's error text, or its error number when that text is
    // empty.
    if (body == nullptr) {
        error = url + ": " +
                (http.LastErrorText().empty() ? "error " + std::to_string(http.LastError())
                                              : http.LastErrorText());
        return {};
    }
    // A body that names no release gives an empty result, which RunUpdateCommand reports as a
    // failed check.
    const std::string release = MonitorRemoteVersion(body);
    if (release.empty())
        error = url + " names no release";
    return release;
}

UpdateCommandHost::Handover InstallUpdateHost::AskMonitorToUpdate() {
    // Only a failed connection means no monitor. A reply other than "ok", or none in time, is
    // Refused, and the caller then stops instead of starting its own updater.
    if (!m_monitor.Connect(1000))
        return Handover::NoMonitor;
    const auto reply = m_monitor.Request("update", 10000);
    return reply && *reply == "ok" ? Handover::Done : Handover::Refused;
}

bool InstallUpdateHost::StartUpdater(std::string& error) {
    const std::string command = FormatPath(fmt::kUpdaterCommand, m_installDir);
    // A non-zero result from StartDetached counts as failure.
    if (m_processes.StartDetached(command, true) != 0) {
        error = "cannot run " + command;
        return false;
    }
    return true;
}

int RunUpdateCommand(const MonitorCommandLine& commandLine, const std::string& localRelease,
                     UpdateCommandHost& host) {
    std::string error;
    const std::string remote = host.FetchRemoteRelease(error);
    if (remote.empty()) {
        host.PrintError("Halvex5: the update server could not be asked: " +
                        (error.empty() ? std::string("no release in its answer") : error));
        return kExitCheckFailed;
    }
    if (remote == localRelease) {
        host.Print("up to date: release " + localRelease);
        return kExitDone;
    }
    host.Print("a new release exists: " + remote + " (this is " + localRelease + ")");
    // Without --yes the new release is only reported, and the exit is kExitNotReached.
    if (!commandLine.yes) {
        host.Print("'Halvex5 --update --yes' installs it");
        return kExitNotReached;
    }
    switch (host.AskMonitorToUpdate()) {
    case UpdateCommandHost::Handover::Done:
        host.Print("the monitor ends and the updater installs the new release");
        return kExitDone;
    case UpdateCommandHost::Handover::Refused:
        host.PrintError("Halvex5: the running monitor did not start the updater; see its "
                        "window or its output");
        return kExitNotReached;
    case UpdateCommandHost::Handover::NoMonitor:
        // With no monitor the code falls through to start the updater directly.
        break;
    }
    if (!host.StartUpdater(error)) {
        host.PrintError("Halvex5: cannot start the updater: " + error);
        return kExitNotReached;
    }
    host.Print("the updater installs the new release");
    return kExitDone;
}

} // namespace hvx
