// Halvex5-trust: `Halvex5 --trust [--remove]` hands over to this program. It makes this
// user's local HTTPS authority on first use (OpenSSL) and adds it to the trust of the
// user's browsers (the NSS database ~/.pki/nssdb, every Firefox profile) and, as root, of
// the system, or takes it out again; one line per place.
#include "core/headless/MonitorCommandLine.h"
#include "core/https/LocalAuthorityTrust.h"
#include "platform/posix/CertutilTrustStore.h"
#include "platform/posix/OpenSslLocalAuthority.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace hvx;

namespace {

// --trust [--remove]: this user's local authority (made now on first use) into the
// browsers' trust, or out of it; one line per place.
int RunTrust(const MonitorCommandLine& commandLine) {
    OpenSslLocalAuthority authority(OpenSslLocalAuthority::DefaultFolder());
    std::string error;
    if (commandLine.remove && ::access(authority.CertificateFile().c_str(), F_OK) != 0) {
        std::printf("No local authority was made for this user: nothing to remove.\n");
        return kExitDone;
    }
    if (!authority.Ensure(error)) {
        std::fprintf(stderr, "Halvex5: no local authority: %s\n", error.c_str());
        return kExitNotReached;
    }
    CertutilTrustStore store(authority.CertificateFile(), authority.Name());
    LocalAuthorityTrust trust(store);
    const std::vector<TrustTarget> targets =
        CertutilTrustStore::TargetsOf(CertutilTrustStore::HomeFolder());
    const LocalAuthorityTrust::Result result =
        commandLine.remove ? trust.Remove(targets) : trust.Trust(targets);
    std::printf("%s (%s)\n", authority.Name().c_str(), authority.CertificateFile().c_str());
    for (const std::string& line : result.lines)
        std::printf("%s\n", line.c_str());
    if (!commandLine.remove && result.ok)
        std::printf("Browsers started from now on trust https://localhost and every "
                    "https://NAME.localhost of Halvex; a browser that is running now may need "
                    "a restart.\n");
    return result.ok ? kExitDone : kExitNotReached;
}

} // namespace

int main(int argc, char* argv[]) {
    const MonitorCommandLine commandLine =
        ParseMonitorCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.mode != MonitorRunMode::Trust) {
        std::fputs("usage: Halvex5-trust --trust [--remove]\n", stderr);
        return kExitUsage;
    }
    return RunTrust(commandLine);
}
