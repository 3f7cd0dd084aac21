#pragma once

// A ready install directory in a temporary folder, made by scripts/make-install-dir on
// free ports, for tests that run the real servers. Header-only; POSIX.
//
//   TempInstallDir inst;                     // spaces in the path, config files generated
//   ASSERT_TRUE(inst.Ok()) << inst.Error();
//   inst.Dir()        -> "/tmp/halvex test XXXXXX/install dir/" (ends in "/")
//   inst.ApachePort(), inst.MysqlPort()
//
// The destructor ends every process still running from the directory (stand-ins,
// apache2, mariadbd) and removes the folder.

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestPorts.h"
#include "core/common/ShellQuote.h"

namespace hvx::test {

class TempInstallDir {
public:
    struct Options {
        bool spacesInPath = true; // an install path with blanks, as users have them
        bool generate = true;     // write httpd.conf, my.cnf, PHP.INI... now (no Halvex5.ini)
        int apachePort = 0;       // 0: a free one
        int mysqlPort = 0;        // 0: a free one
        int httpsPort = 0;        // 0: no HTTPS (no certificates, no second listener)
        std::string buildDir;     // empty: this build (HALVEX_BINARY_DIR); its
                                  // test-data-cache/ keeps an initialised MariaDB data
                                  // directory, so only the first one pays for it
    };

    TempInstallDir() : TempInstallDir(Options{}) {}
    explicit TempInstallDir(const Options& options) {
        if (Adopt())
            return;
        std::string tmpl = std::filesystem::temp_directory_path().string() +
                           (options.spacesInPath ? "/halvex test XXXXXX" : "/halvex-XXXXXX");
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            m_error = "mkdtemp failed";
            return;
        }
        m_root = buf.data();
        // Run as root, Apache's workers run as another user and must pass through.
        chmod(m_root.c_str(), 0755);
        m_dir = m_root + (options.spacesInPath ? "/install dir/" : "/install/");
        m_apachePort = options.apachePort ? options.apachePort : FreePort();
        m_mysqlPort = options.mysqlPort ? options.mysqlPort : FreePort(m_apachePort);
        std::string build = options.buildDir;
#ifdef HALVEX_BINARY_DIR
        if (build.empty())
            build = HALVEX_BINARY_DIR;
#endif
        std::string script = std::string(HALVEX_SOURCE_DIR) + "/scripts/make-install-dir";
        std::string cmd = ShellQuote(script) + " " + ShellQuote(m_dir.substr(0, m_dir.size() - 1)) +
                          " --apache-port " + std::to_string(m_apachePort) + " --https-port " +
                          std::to_string(options.httpsPort) + " --mysql-port " +
                          std::to_string(m_mysqlPort) + " --build-dir " + ShellQuote(build) +
                          (options.generate ? " --generate" : "") + " --data-cache " +
                          ShellQuote(build + "/test-data-cache") + " 2>&1";
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) {
            m_error = "cannot run " + script;
            return;
        }
        char chunk[512];
        std::string out;
        while (std::fgets(chunk, sizeof chunk, pipe))
            out += chunk;
        const int status = pclose(pipe);
        if (status != 0) {
            m_error = "make-install-dir failed: " + out;
            return;
        }
        m_ok = true;
    }

    ~TempInstallDir() {
        if (m_root.empty())
            return;
        KillProcessesUsing(m_dir);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    TempInstallDir(const TempInstallDir&) = delete;
    TempInstallDir& operator=(const TempInstallDir&) = delete;

    bool Ok() const {
        return m_ok;
    }
    const std::string& Error() const {
        return m_error;
    }
    const std::string& Dir() const {
        return m_dir;
    }
    std::string Path(const std::string& relative) const {
        return m_dir + relative;
    }
    int ApachePort() const {
        return m_apachePort;
    }
    int MysqlPort() const {
        return m_mysqlPort;
    }

    // The names under which a test run again as another user (UnprivilegedRun.h) is handed
    // the install directory its parent made: that run uses it and leaves its removal to the
    // parent, which also made it the other user's.
    static constexpr const char* kHandedDirEnv = "HALVEX_TEST_INSTALL_DIR";
    static constexpr const char* kHandedApachePortEnv = "HALVEX_TEST_APACHE_PORT";
    static constexpr const char* kHandedMysqlPortEnv = "HALVEX_TEST_MYSQL_PORT";

    // What a run as another user needs to adopt this directory, as NAME=value entries.
    std::vector<std::string> HandOverEnvironment() const {
        return {std::string(kHandedDirEnv) + "=" + m_dir,
                std::string(kHandedApachePortEnv) + "=" + std::to_string(m_apachePort),
                std::string(kHandedMysqlPortEnv) + "=" + std::to_string(m_mysqlPort)};
    }

    // Makes everything in the directory (and the folder holding it) belong to `uid`:`gid`.
    bool GiveTo(uid_t uid, gid_t gid) const {
        if (m_root.empty() || ::chown(m_root.c_str(), uid, gid) != 0)
            return false;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(m_root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (::lchown(it->path().c_str(), uid, gid) != 0)
                return false;
        }
        return !ec;
    }

    // A TCP port nobody uses right now and no other test will be given (TestPorts.h),
    // other than `avoid`.
    static int FreePort(int avoid = 0) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int port = ReserveFreePort();
            if (port != 0 && port != avoid)
                return port;
        }
        return 0;
    }

    // Ends (SIGKILL) every process whose program, working folder or command line names
    // `path`, and PHP kept running for it, and reaps those that are our children. Returns
    // how many were found.
    static int KillProcessesUsing(const std::string& path) {
        int found = 0;
        for (int round = 0; round < 3; ++round) {
            std::vector<pid_t> pids = ProcessesUsing(path, true);
            if (pids.empty())
                break;
            for (pid_t pid : pids) {
                kill(pid, SIGKILL);
                ++found;
            }
            for (pid_t pid : pids) {
                for (int i = 0; i < 100; ++i) {
                    int status = 0;
                    const pid_t r = waitpid(pid, &status, WNOHANG);
                    if (r == pid || (r < 0 && errno == ECHILD)) {
                        if (kill(pid, 0) != 0 || IsZombie(pid))
                            break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        }
        return found;
    }

    // `withPhp`: also PHP kept running for the folder by mod_fcgid, which names it only in
    // its environment (its PHP.INI), not on its command line or as its working folder.
    static std::vector<pid_t> ProcessesUsing(const std::string& path, bool withPhp = false) {
        std::vector<pid_t> pids;
        std::string trimmed = path;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        DIR* proc = opendir("/proc");
        if (!proc)
            return pids;
        while (dirent* e = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            if (pid <= 0 || *end != '\0' || pid == getpid() || IsZombie(pid))
                continue;
            const std::string base = std::string("/proc/") + e->d_name;
            bool uses = false;
            for (const char* link : {"/exe", "/cwd"}) {
                char target[4096];
                const ssize_t n = readlink((base + link).c_str(), target, sizeof target - 1);
                if (n > 0 && std::string(target, n).find(trimmed) != std::string::npos)
                    uses = true;
            }
            // A process that ends while its command line is read fails the read (ESRCH),
            // which the buffer iterators throw: getline keeps it in the stream's state.
            std::ifstream cmd(base + "/cmdline", std::ios::binary);
            std::string text;
            std::getline(cmd, text, '\n');
            if (text.find(trimmed) != std::string::npos)
                uses = true;
            if (withPhp && !uses) {
                std::ifstream environment(base + "/environ", std::ios::binary);
                std::string variables;
                std::getline(environment, variables, '\n');
                if (variables.find("PHPRC=" + trimmed + "/") != std::string::npos)
                    uses = true;
            }
            if (uses)
                pids.push_back(static_cast<pid_t>(pid));
        }
        closedir(proc);
        return pids;
    }

    // Ended, but not yet waited for: the main thread is a zombie and no other thread is
    // left (threads of a killed server that are still ending hold its port).
    static bool IsZombie(long pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            return true;
        const auto close = text.rfind(')');
        if (close == std::string::npos || close + 2 >= text.size() ||
            (text[close + 2] != 'Z' && text[close + 2] != 'X'))
            return false;
        DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
        if (!tasks)
            return true;
        bool others = false;
        while (dirent* e = readdir(tasks)) {
            if (e->d_name[0] != '.' && std::strtol(e->d_name, nullptr, 10) != pid)
                others = true;
        }
        closedir(tasks);
        return !others;
    }

private:
    bool Adopt() {
        const char* dir = std::getenv(kHandedDirEnv);
        if (!dir || !*dir)
            return false;
        m_dir = dir;
        if (m_dir.back() != '/')
            m_dir += '/';
        const char* apache = std::getenv(kHandedApachePortEnv);
        const char* mysql = std::getenv(kHandedMysqlPortEnv);
        m_apachePort = apache ? std::atoi(apache) : 0;
        m_mysqlPort = mysql ? std::atoi(mysql) : 0;
        m_ok = std::filesystem::is_directory(m_dir) && m_apachePort > 0 && m_mysqlPort > 0;
        if (!m_ok)
            m_error = "the handed-over install directory is unusable: " + m_dir;
        return true;
    }

    std::string m_root;
    std::string m_dir;
    std::string m_error;
    int m_apachePort = 0;
    int m_mysqlPort = 0;
    bool m_ok = false;
};

} // namespace hvx::test
