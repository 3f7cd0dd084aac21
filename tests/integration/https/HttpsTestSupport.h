#pragma once

// What the HTTPS tests share: running a command to its end, fetching a page with curl,
// and the certificate a server presents. Header-only; POSIX.

#include "ChildProcess.h"
#include "TempDir.h"
#include "TempInstallDir.h"
#include "WaitFor.h"

#include "platform/posix/PosixCommandRunner.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace hvx::test {

// Runs `script` with /bin/sh (arguments as $1, $2...), bounded to `timeoutMs`.
inline CommandRun Shell(const std::string& script, const std::vector<std::string>& args = {},
                        unsigned timeoutMs = 60000) {
    std::vector<std::string> argv{"/bin/sh", "-c", script, "sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv, timeoutMs);
}

// The body of `url`, fetched with curl trusting only `caFile` (empty: the system's store);
// exitCode 0 when the page came with a certificate curl accepted.
inline CommandRun Curl(const std::string& url, const std::string& caFile,
                       const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{"curl", "-sS", "--max-time", "20"};
    if (!caFile.empty())
        argv.insert(argv.end(), {"--cacert", caFile});
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(url);
    return RunCommand(argv, 30000);
}

// The end date ("notAfter=...") and serial of the certificate presented for `name` on the
// loopback `port`.
inline std::string PresentedCertificate(int port, const std::string& name) {
    return Shell("openssl s_client -connect 127.0.0.1:$1 -servername \"$2\" </dev/null "
                 "2>/dev/null | openssl x509 -noout -serial -enddate",
                 {std::to_string(port), name})
        .output;
}

// The same of a certificate file.
inline std::string CertificateFileDates(const std::string& file) {
    return Shell("openssl x509 -noout -serial -enddate -in \"$1\"", {file}).output;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// An install directory whose Apache serves HTTPS on a port of its own, with a 'shop' folder,
// and this process's local authority in a temporary folder (XDG_DATA_HOME), so that no test
// touches a real one.
class HttpsInstall {
public:
    HttpsInstall() : m_inst(Options()) {
        ::setenv("XDG_DATA_HOME", m_data.File("data").c_str(), 1);
        m_data.Write("home/.keep", "");
        std::filesystem::create_directories(m_inst.Path("htdocs/shop"));
        std::ofstream(m_inst.Path("htdocs/shop/index.html")) << "shop page\n";
    }

    TempInstallDir& Inst() { return m_inst; }
    int HttpsPort() const { return m_httpsPort; }
    std::string Home() const { return m_data.File("home"); }
    std::string Scratch(const std::string& name) const { return m_data.File(name); }
    std::string AuthorityFolder() const { return m_data.File("data/halvex5/authority"); }
    std::string CaFile() const { return AuthorityFolder() + "/ca.pem"; }
    std::string SslFile(const std::string& name) const {
        return m_inst.Path("Server/Apache/conf/ssl/" + name);
    }
    std::string HttpsUrl(const std::string& host, const std::string& path = "/") const {
        return "https://" + host + ":" + std::to_string(m_httpsPort) + path;
    }
    std::string HttpUrl(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(m_inst.ApachePort()) + path;
    }
    std::string ErrorLog() const {
        return TempDir::Read(m_inst.Path("Server/Apache/logs/error.log"));
    }

    // Starts Apache through its program, as the monitor does, and waits until HTTP answers.
    bool StartApache() {
        m_apache = std::make_unique<ChildProcess>(
            std::vector<std::string>{m_inst.Path("Server/Apache/Apache"), "-k", "start"},
            std::vector<std::string>{}, m_data.File("apache.err"), m_data.File("apache.out"));
        return WaitFor([&] { return Curl(HttpUrl(), "").exitCode == 0; }, std::chrono::seconds(30));
    }
    // The Apache program's graceful restart, as the monitor's restart runs it.
    CommandRun RestartApache() {
        return RunCommand({m_inst.Path("Server/Apache/Apache"), "-k", "restart"}, 60000);
    }
    void StopApache() {
        RunCommand({m_inst.Path("Server/Apache/Apache"), "-k", "shutdown"}, 30000);
        m_apache.reset();
    }

private:
    TempInstallDir::Options Options() {
        TempInstallDir::Options options;
        options.httpsPort = m_httpsPort = TempInstallDir::FreePort();
        return options;
    }

    TempDir m_data{"halvex-https"};
    int m_httpsPort = 0;
    TempInstallDir m_inst;
    std::unique_ptr<ChildProcess> m_apache;
};

} // namespace hvx::test
