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

} // namespace
} // namespace hvx
