// The built monitor program, run as a real process on a fresh install directory.
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/headless/MonitorChannelName.h"

#include "ChildProcess.h"
#include "TempDir.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using test::TempDir;
using test::WaitFor;

// Each test gets a fresh root holding the install directory "My Web/". It contains a copy of the
// monitor, five language modules and six CRLF sample templates. A separate runtime directory
// serves as XDG_RUNTIME_DIR and collects each child's stderr file.
class MonitorProcess : public ::testing::Test {
protected:
    // Spaces and non-ASCII characters in the install path, as users choose them.
    TempDir m_root{"halvex mon 한글"};
    // Kept outside the install, so the socket and stderr files never show up in the install
    // snapshots of the read-only test.
    TempDir m_runtime{"halvex-rt"};
    // Ends with a slash: file names are appended to it directly, and the first-run test removes
    // that slash again to get the directory text.
    std::string m_install = m_root.Path() + "My Web/";

    void SetUp() override {
        ::chmod(m_runtime.Path().c_str(), 0700);
        fs::create_directories(m_install);
        // No argument names the install directory, so the tests expect the program to work on the
        // directory that holds this copy.
        fs::copy_file(HALVEX_MONITOR_BIN, m_install + "Halvex5");
        // All five modules are present. One test removes LANG_CN to provoke a load failure.
        for (const char* lang : {"LANG_KR", "LANG_JP", "LANG_EN", "LANG_CN", "LANG_CNT"})
            fs::copy_file(std::string(HALVEX_BUNDLE_SRC) + "/lang/" + lang + ".lng",
                          m_install + lang + ".lng");
        // Each template is a CRLF comment line plus a "DIR=[[DIR]]" line. The first-run check
        // passes only if the placeholder is replaced and no carriage return is left before that
        // line's newline.
        for (const char* n : {"httpd_sample.conf", "mod_cgi_php_sample.conf", "mod_php_sample.conf",
                              "my_sample.conf", "php_sample.conf", "webalizer_sample.conf"})
            m_root.Write(std::string("My Web/Server/Halvex/sample/") + n,
                         std::string("# ") + n + "\r\nDIR=[[DIR]]\r\n");
        // The start-up check also wants the virtual hosts file, which no first run writes.
        m_root.Write("My Web/Server/Apache/conf/virtual/hosts.conf", "# hosts\n");
    }

    // Emptying LC_ALL and LC_MESSAGES leaves LANG alone to pick the language; for example,
    // ja_JP.UTF-8 leads to LANG_JP in the ini. The offscreen platform lets the window come up
    // without a display.
    std::unique_ptr<ChildProcess> Start(const std::string& locale, const std::string& stderrName) {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{m_install + "Halvex5"},
            std::vector<std::string>{"QT_QPA_PLATFORM=offscreen",
                                     "XDG_RUNTIME_DIR=" + m_runtime.Path(),
                                     "LC_ALL=", "LC_MESSAGES=", "LANG=" + locale},
            m_runtime.File(stderrName));
    }

    // The single-instance socket of this install directory's monitor run by `uid` (by
    // default, this process's user).
    std::string SocketPath(uid_t uid = ::getuid()) const {
        // The name depends on the uid and the canonical install path, so the test must resolve
        // symlinks and the trailing slash the same way. fs::canonical throws if m_install does not
        // exist.
        return m_runtime.File(MonitorChannelName(uid, fs::canonical(m_install).string()) +
                              ".socket");
    }

    bool WaitListening(std::chrono::milliseconds timeout = 15s) {
        // The socket file appearing is the only sign used that the monitor has reached its
        // listening state.
        return WaitFor([&] { return fs::exists(SocketPath()); }, timeout);
    }

    std::string Stderr(const std::string& name) const {
        return TempDir::Read(m_runtime.File(name));
    }
};

TEST_F(MonitorProcess, FirstRunWritesConfigurationAndIniThenShowsWindow) {
    auto first = Start("ja_JP.UTF-8", "first.err");
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(WaitListening()) << Stderr("first.err");
    // For example, ".../My Web/" becomes ".../My Web", the text expected after "DIR=".
    const std::string dirText = m_install.substr(0, m_install.size() - 1);
    for (const char* format : {fmt::kHttpdConf, fmt::kModCgiPhpConf, fmt::kModPhpConf, fmt::kMyCnf,
                               fmt::kPhpIni, fmt::kWebalizerConf}) {
        const std::string text = TempDir::Read(FormatPath(format, m_install));
        EXPECT_NE(text.find("\nDIR=" + dirText + "\n"), std::string::npos)
            << format << ": " << text;
    }
    const std::string ini = IniPath(m_install);
    EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_JP");
    EXPECT_EQ(ReadProfileString("Halvex", "VERSION", "", ini), "200601230");
    EXPECT_EQ(ReadProfileString("Halvex", "PASSWORD", "", ini), "tamborel");
    EXPECT_EQ(ReadProfileString("MYSQL", "MYSQL_ROOT_PASS", "", ini), "tamborel");
    EXPECT_EQ(ReadProfileString("MYSQL", "MYSQL_OPTION_STR", "", ini),
              "--language=korean --skip-innodb --skip-bdb");
    // Wait returns no value while the process is still alive after the timeout.
    EXPECT_FALSE(first->Wait(300ms).has_value()) << "the monitor must keep running";
    first->Kill(SIGTERM);
    EXPECT_TRUE(first->Wait(10s).has_value());
}

TEST_F(MonitorProcess, SecondStartHandsCommand130ToTheFirstAndExits) {
    auto first = Start("en_US.UTF-8", "first.err");
    ASSERT_TRUE(WaitListening()) << Stderr("first.err");
    // Taken after the first run; the second start must leave the ini byte for byte as it was.
    const auto iniBefore = TempDir::Read(IniPath(m_install));
    auto second = Start("en_US.UTF-8", "second.err");
    const auto code = second->Wait(15s);
    ASSERT_TRUE(code.has_value()) << "the second instance must end by itself";
    EXPECT_EQ(*code, 0);
    // The first instance logs the command to stderr after the hand-over, so the check polls
    // instead of reading once.
    EXPECT_TRUE(WaitFor(
        [&] { return Stderr("first.err").find("command 130 received") != std::string::npos; }, 5s))
        << Stderr("first.err");
    EXPECT_FALSE(first->Wait(0ms).has_value()) << "the first keeps running";
    EXPECT_EQ(TempDir::Read(IniPath(m_install)), iniBefore) << "not a first run any more";
}

TEST_F(MonitorProcess, LockOfAKilledInstanceDoesNotBlockTheNextStart) {
    {
        auto killed = Start("en_US.UTF-8", "killed.err");
        ASSERT_TRUE(WaitListening()) << Stderr("killed.err");
        // SIGKILL allows no clean-up, so the socket file stays behind, which the next assertion
        // relies on.
        killed->Kill(SIGKILL);
        ASSERT_TRUE(killed->Wait(5s).has_value());
    }
    ASSERT_TRUE(fs::exists(SocketPath())) << "a killed instance leaves its socket behind";
    auto next = Start("en_US.UTF-8", "next.err");
    // Not ending within 1.5 s shows the next start took over the stale socket instead of handing
    // its command to a dead peer and exiting.
    EXPECT_FALSE(next->Wait(1500ms).has_value())
        << "the next start must become the monitor: " << Stderr("next.err");
    // The third start proves `next` really serves the channel: it ends, and `next` logs the
    // command.
    auto third = Start("en_US.UTF-8", "third.err");
    ASSERT_TRUE(third->Wait(15s).has_value());
    EXPECT_TRUE(WaitFor(
        [&] { return Stderr("next.err").find("command 130 received") != std::string::npos; }, 5s));
}

TEST_F(MonitorProcess, MissingLanguageModuleEndsWithMinusOneAndEnglishNext) {
    fs::remove(m_install + "LANG_CN.lng");
    auto run = Start("zh_CN.UTF-8", "run.err");
    const auto code = run->Wait(15s);
    ASSERT_TRUE(code.has_value());
    // The exit status is reported as an unsigned byte.
    EXPECT_EQ(*code, 255); // -1 as an exit status
    EXPECT_NE(Stderr("run.err").find("Language Load Error"), std::string::npos);
    // The ini is still written, so the following start picks English.
    EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", IniPath(m_install)), "LANG_EN");
    EXPECT_FALSE(fs::exists(SocketPath())) << "no window, no single-instance channel";
    EXPECT_FALSE(fs::exists(FormatPath(fmt::kHttpdConf, m_install))) << "ends before the first run";
}

// Not a first run, so no configuration is written: the start-up check then ends the
// program with its message, without a crash.
TEST_F(MonitorProcess, GarbageIniIsNotAFirstRunAndDoesNotCrash) {
    std::string garbage;
    // Every run of 256 values of i hits each byte value once (7919 is odd), so the file holds all
    // byte values, including NUL and line ends.
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    m_root.Write("My Web/Halvex5.ini", garbage);
    auto run = Start("ko_KR.UTF-8", "run.err");
    const auto code = run->Wait(15s);
    ASSERT_TRUE(code.has_value()) << Stderr("run.err");
    EXPECT_EQ(*code, 0) << "an orderly end, not a crash";
    EXPECT_NE(Stderr("run.err").find("[Halvex 5]"), std::string::npos) << Stderr("run.err");
    EXPECT_FALSE(fs::exists(FormatPath(fmt::kHttpdConf, m_install)));
    EXPECT_EQ(TempDir::Read(IniPath(m_install)), garbage) << "reading never changes the file";
}

// A user who may not write the install directory: the first run can write nothing, so the
// start-up check finds no configuration and the program ends with that message; it
// neither crashes nor leaves half-written or temporary files behind.
TEST_F(MonitorProcess, ReadOnlyInstallDirectoryWritesNothingAndEndsWithTheMessage) {
    std::vector<std::string> prefix;
    uid_t runAs = ::getuid();
    // Root bypasses the 0555 mode, so the child is run as uid/gid 65534 through setpriv instead.
    if (::geteuid() == 0) {
        // The socket name depends on the uid, so the later check must use the child's uid.
        runAs = 65534;
        // Root may write anywhere: run as "nobody", who may read but not write here.
        prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        ::chown(m_runtime.Path().c_str(), 65534, 65534);
        // Adds other-read and other-execute on each directory from the install up to, but not
        // including, the temp directory or the file system root, so 65534 can reach and read the
        // install.
        for (fs::path p = m_install; p != p.root_path() && p != fs::temp_directory_path();
             p = p.parent_path())
            fs::permissions(p, fs::perms::others_read | fs::perms::others_exec,
                            fs::perm_options::add);
    }
    ::chmod(m_install.c_str(), 0555);
    // Records entry paths only; contents are not compared.
    auto before = std::vector<fs::path>(fs::recursive_directory_iterator(m_install), {});
    std::vector<std::string> argv = prefix;
    argv.push_back(m_install + "Halvex5");
    ChildProcess run(argv,
                     {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + m_runtime.Path(),
                      "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8", "HOME=" + m_runtime.Path()},
                     m_runtime.File("ro.err"));
    // The start-up check finds no configuration: message 139, then the program ends.
    const auto code = run.Wait(15s);
    ASSERT_TRUE(code.has_value()) << "must end: " << Stderr("ro.err");
    EXPECT_EQ(*code, 0);
    EXPECT_NE(Stderr("ro.err").find("[Halvex 5]"), std::string::npos) << Stderr("ro.err");
    // A socket left behind would mean the program reached listening before ending.
    EXPECT_FALSE(fs::exists(SocketPath(runAs))) << "an ended monitor leaves no socket";
    auto after = std::vector<fs::path>(fs::recursive_directory_iterator(m_install), {});
    EXPECT_EQ(after, before) << "nothing may be written, not even a temporary file";
    ::chmod(m_install.c_str(), 0755);
}

} // namespace
} // namespace hvx
