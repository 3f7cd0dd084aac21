#pragma once

// Permissions bind every user but root, and CI runs as root. A test that checks a
// permission skips as root (kSkipAsRoot) and is run again here, in a child process, as
// user "nobody" (uid and gid 65534, through setpriv). POSIX; the caller must be root.
//
//   const UnprivilegedRun run(HALVEX_BIN_DIR "/config_tests", "Suite.Name");
//   EXPECT_TRUE(run.Passed()) << run.Output();

#include "ChildProcess.h"
#include "TempDir.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hvx::test {

inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

class UnprivilegedRun {
public:
    // Runs the one GoogleTest `testName` ("Suite.Name") of `program` as nobody, with
    // `extraEnv` added to this process's environment, and waits up to `timeout` for it.
    UnprivilegedRun(const std::string& program, const std::string& testName,
                    const std::vector<std::string>& extraEnv = {},
                    std::chrono::milliseconds timeout = std::chrono::seconds(120))
        : m_testName(testName) {
        const std::string log = m_dir.File("output.txt");
        std::vector<std::string> env = extraEnv;
        // Nothing of root's may be needed: a home and a temporary folder anyone may use.
        env.push_back("HOME=/nonexistent");
        env.push_back("TMPDIR=/tmp");
        ChildProcess child({"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobodyUid),
                            "--regid=" + std::to_string(kNobodyGid), "--clear-groups", program,
                            "--gtest_filter=" + testName, "--gtest_color=no"},
                           env, log, log);
        if (!child.Started()) {
            m_output = "could not start /usr/bin/setpriv";
            return;
        }
        m_exitCode = child.Wait(timeout);
        m_output = TempDir::Read(log);
        if (!m_exitCode)
            m_output += "\n(still running after " + std::to_string(timeout.count()) + " ms)";
    }

    // The test ran as nobody, to its end, and passed: neither failed nor skipped, nor left
    // out by a filter that matched nothing.
    bool Passed() const {
        return m_exitCode == 0 && Has("[ RUN      ] " + m_testName + "\n") &&
               Has("[       OK ] " + m_testName + " (") && Has("[  PASSED  ] 1 test.") &&
               !Has("[  SKIPPED ]");
    }
    const std::string& Output() const { return m_output; }

private:
    bool Has(const std::string& text) const { return m_output.find(text) != std::string::npos; }

    TempDir m_dir{"halvex-unprivileged"};
    std::string m_testName;
    std::optional<int> m_exitCode;
    std::string m_output;
};

} // namespace hvx::test
