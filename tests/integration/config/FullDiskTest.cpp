// The monitor on an install directory whose disk is full: its first run (writing the
// servers' configuration from the samples) and "Halvex5 --start all" name the cause, "No
// space left on device", instead of a broken installation or an empty log; the next start
// on a disk with room writes the configuration after all. The disk is a small tmpfs, so
// these run as root.
#include "ChildProcess.h"
#include "SkipReason.h"
#include "TempDir.h"
#include "core/config/InstallLayout.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <vector>

namespace hvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << test::kSkipNotRoot << "a small disk of its own (tmpfs) needs root";
        ::chmod(m_runtime.Path().c_str(), 0700);
        // Room for the program, the language file and the samples, and little more.
        const auto program = fs::file_size(HALVEX_MONITOR_BIN);
        const std::string size = "size=" + std::to_string(program / 1024 + 1024) + "k";
        ASSERT_EQ(::mount("tmpfs", m_disk.Path().c_str(), "tmpfs", 0, size.c_str()), 0)
            << "mount tmpfs: " << std::strerror(errno);
        m_mounted = true;
        m_install = m_disk.Path();
        fs::copy_file(HALVEX_MONITOR_BIN, m_install + "Halvex5");
        fs::copy_file(std::string(HALVEX_BUNDLE_SRC) + "/lang/LANG_EN.lng",
                      m_install + "LANG_EN.lng");
        fs::create_directories(m_install + "Server/Halvex");
        fs::copy(std::string(HALVEX_BUNDLE_SRC) + "/Server/Halvex/sample",
                 m_install + "Server/Halvex/sample", fs::copy_options::recursive);
        Fill();
    }

    void TearDown() override {
        if (m_mounted)
            ::umount2(m_disk.Path().c_str(), MNT_DETACH);
    }

    // Takes every free byte of the disk with one file.
    void Fill() {
        const int fd = ::open((m_install + "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(64 * 1024, 'x');
        for (std::size_t chunk = block.size(); chunk > 0;) {
            if (::write(fd, block.data(), chunk) < 0)
                chunk /= 2; // the last bytes too
        }
        ::close(fd);
    }

    // Runs the monitor program with `args`; its output (both streams) when it has ended.
    std::string Run(const std::vector<std::string>& args, int* exitCode = nullptr) {
        std::vector<std::string> argv{m_install + "Halvex5"};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string log = m_runtime.File("output-" + std::to_string(++m_runs) + ".txt");
        test::ChildProcess monitor(argv,
                                   {"XDG_RUNTIME_DIR=" + m_runtime.Path(),
                                    "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8",
                                    "QT_QPA_PLATFORM=offscreen"},
                                   log, log);
        EXPECT_TRUE(monitor.Started());
        auto code = monitor.Wait(60s);
        if (!code) {
            ADD_FAILURE() << "still running after 60 s";
            monitor.Kill(SIGKILL);
        }
        if (exitCode)
            *exitCode = code.value_or(-1);
        return test::TempDir::Read(log);
    }

    test::TempDir m_disk{"halvex-full-disk"};
    test::TempDir m_runtime{"halvex-full-disk-rt"};
    std::string m_install;
    bool m_mounted = false;
    int m_runs = 0;
};

TEST_F(FullDisk, FirstRunNamesTheCauseAndRetriesOnTheNextStart) {
    int code = 0;
    const std::string out = Run({"--headless"}, &code);
    EXPECT_NE(Lower(out).find("no space left on device"), std::string::npos) << out;
    EXPECT_EQ(out.find("not installed correctly"), std::string::npos) << out;
    EXPECT_NE(code, 0) << out;
    EXPECT_FALSE(fs::exists(IniPath(m_install))) << "a half-seeded INI would end the first run";

    // With room again, the next start writes the configuration after all.
    fs::remove(m_install + "filler");
    Run({"--headless"});
    EXPECT_TRUE(fs::exists(FormatPath(fmt::kHttpdConf, m_install)));
    EXPECT_TRUE(fs::exists(IniPath(m_install)));
}

TEST_F(FullDisk, StartAllNamesTheCause) {
    int code = 0;
    const std::string out = Run({"--start", "all"}, &code);
    EXPECT_NE(code, 0) << out;
    EXPECT_NE(Lower(out).find("no space left on device"), std::string::npos) << out;
}

} // namespace
} // namespace hvx
