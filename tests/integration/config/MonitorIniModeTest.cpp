// The monitor program's first run on a fresh install directory: the INI it creates holds
// passwords and is readable by its owner only, while the servers' configuration stays
// readable by the servers' own users.
#include "ChildProcess.h"
#include "TempDir.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "platform/posix/PosixFileReplacer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

namespace hvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(MonitorIniMode, FirstRunCreatesTheIniOwnerOnly) {
    test::TempDir root{"halvex-ini-mode"};
    test::TempDir runtime{"halvex-ini-mode-rt"};
    ::chmod(runtime.Path().c_str(), 0700);
    const std::string install = root.Path();
    fs::copy_file(HALVEX_MONITOR_BIN, install + "Halvex5");
    fs::copy_file(std::string(HALVEX_BUNDLE_SRC) + "/lang/LANG_EN.lng", install + "LANG_EN.lng");
    root.Write("Server/Halvex/sample/httpd_sample.conf", "DIR=[[DIR]]\n");
    test::ChildProcess monitor({install + "Halvex5"},
                               {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.Path(),
                                "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"},
                               runtime.File("monitor.err"));
    ASSERT_TRUE(monitor.Started());
    const std::string ini = IniPath(install);
    for (int i = 0; i < 750 && ReadProfileString("Halvex", "LANG", "", ini).empty(); ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_EN")
        << test::TempDir::Read(runtime.File("monitor.err"));
    monitor.Kill(SIGTERM);
    monitor.Wait(10s);

    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(FormatPath(fmt::kHttpdConf, install).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0044, 0044u) << "Apache's workers must read httpd.conf";
    for (const auto& e : fs::directory_iterator(install))
        EXPECT_FALSE(
            PosixFileReplacer::IsTemporaryNameOf(e.path().filename().string(), "Halvex5.ini"))
            << e.path();
}

// A monitor started on an install directory with an INI of an earlier build, which other
// users could read: the INI is made the owner's alone and the log says so, once.
TEST(MonitorIniMode, ReadableIniOfAnEarlierBuildIsMadePrivateAndLoggedOnce) {
    test::TempDir root{"halvex-ini-tighten"};
    test::TempDir runtime{"halvex-ini-tighten-rt"};
    ::chmod(runtime.Path().c_str(), 0700);
    const std::string install = root.Path();
    fs::copy_file(HALVEX_MONITOR_BIN, install + "Halvex5");
    fs::copy_file(std::string(HALVEX_BUNDLE_SRC) + "/lang/LANG_EN.lng", install + "LANG_EN.lng");
    const std::string ini = IniPath(install);
    const std::string text = "[Halvex]\nLANG=LANG_EN\n[MYSQL]\nMYSQL_ROOT_PASS=secret\n";
    root.Write("Halvex5.ini", text);
    ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);

    // Without the servers' configuration the monitor says so and ends: enough of a start.
    auto runMonitor = [&](const std::string& log) {
        test::ChildProcess monitor(
            {install + "Halvex5", "--headless"},
            {"XDG_RUNTIME_DIR=" + runtime.Path(), "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"},
            log, log);
        EXPECT_TRUE(monitor.Started());
        if (!monitor.Wait(30s)) {
            monitor.Kill(SIGTERM);
            monitor.Wait(10s);
        }
        return test::TempDir::Read(log);
    };
    auto count = [](const std::string& haystack, const std::string& needle) {
        int n = 0;
        for (auto at = haystack.find(needle); at != std::string::npos;
             at = haystack.find(needle, at + 1))
            ++n;
        return n;
    };
    const std::string first = runMonitor(runtime.File("first.log"));
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << first;
    EXPECT_EQ(count(first, "readable by its owner only"), 1) << first;
    EXPECT_EQ(test::TempDir::Read(ini), text) << "the INI keeps its contents";

    const std::string second = runMonitor(runtime.File("second.log"));
    EXPECT_EQ(count(second, "readable by its owner only"), 0) << second;
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

} // namespace
} // namespace hvx
