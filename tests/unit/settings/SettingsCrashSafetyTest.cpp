// A save killed at any moment leaves each file whole: its old text or its new one.
#include "core/config/ProfileStore.h"
#include "core/settings/ConfDirective.h"

#include "ChildProcess.h"
#include "SettingsFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace hvx {
namespace {

using namespace std::chrono_literals;

TEST(SettingsCrashSafety, AKilledSaveLeavesEachFileOldOrNew) {
    test::SettingsFiles f;
    // Large files make each rewrite long enough to be interrupted in the middle.
    std::string httpd = test::kHttpdConf, php = test::kPhpIni, cnf = test::kMyCnf;
    for (int i = 0; i < 20000; ++i) {
        httpd += "# filler " + std::to_string(i) + "\n";
        php += "; filler " + std::to_string(i) + "\n";
    }
    f.dir.Write("Server/Apache/conf/httpd.conf", httpd);
    f.dir.Write("Server/PHP4/PHP.INI", php);

    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> delayUs(500, 60000);
    for (int round = 0; round < 20; ++round) {
        test::ChildProcess saver({SETTINGS_SAVER_LOOP, f.Install()}, {});
        ASSERT_TRUE(saver.Started());
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        saver.Kill(SIGKILL);
        ASSERT_TRUE(saver.Wait(5s).has_value());

        // Both values of a file come from the same save (A, B) or are the original ones.
        const std::string name = GetConfDirective(f.Httpd(), "ServerName");
        const std::string admin = GetConfDirective(f.Httpd(), "ServerAdmin");
        ASSERT_TRUE((name == "127.0.0.1" && admin == "webmaster@localhost") ||
                    (name == "serverA" && admin == "adminA") ||
                    (name == "serverB" && admin == "adminB"))
            << "round " << round << ": " << name << " / " << admin;
        ASSERT_NE(test::TempDir::Read(f.Httpd()).find("# filler 19999\n"), std::string::npos);

        const std::string smtp = ReadProfileString("mail function", "SMTP", "", f.PhpIni());
        const std::string mem = ReadProfileString("PHP", "memory_limit", "", f.PhpIni());
        ASSERT_TRUE((smtp == "localhost" && mem == "128M") || (smtp == "smtpA" && mem == "memA") ||
                    (smtp == "smtpB" && mem == "memB"))
            << "round " << round << ": " << smtp << " / " << mem;
        ASSERT_NE(test::TempDir::Read(f.PhpIni()).find("; filler 19999\n"), std::string::npos);

        const std::string myCnf = test::TempDir::Read(f.MyCnf());
        ASSERT_TRUE(myCnf == cnf || myCnf == "[mysqld]\n# set A\nport=3306\n" ||
                    myCnf == "[mysqld]\n# set B\nport=3306\n")
            << "round " << round << ": " << myCnf;
    }
}

} // namespace
} // namespace hvx
