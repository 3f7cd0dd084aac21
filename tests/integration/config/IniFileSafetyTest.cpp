// Halvex5.ini written through the program's own file replacer, with real processes: writers
// that run at once or are killed, another user trying to read, read-only files, symbolic
// links, a lock held too long, and the flushes that make the replacement survive a power cut.
#include "../../unit/settings/SettingsFixture.h"
#include "ChildProcess.h"
#include "ShellOutput.h"
#include "SkipReason.h"
#include "TempDir.h"
#include "core/common/TextFile.h"
#include "core/config/ProfileStore.h"
#include "core/settings/ApacheSettingsModel.h"
#include "core/settings/MySqlSettingsModel.h"
#include "core/settings/PhpSettingsModel.h"
#include "platform/posix/PosixFileReplacer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <thread>

namespace hvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The three server settings pages of `f`, loaded, each with one change to save: Apache's
// port 8081, PHP's SMTP "mail.example", my.cnf "[mysqld]\nport=3307\n".
struct ThreeChangedPages {
    explicit ThreeChangedPages(const test::SettingsFiles& f)
        : apache(f.Install()), php(f.Install()), mysql(f.Install()) {
        apache.Load();
        php.Load();
        mysql.Load();
        apache.Current()[ApacheSettingsModel::kPort] = "8081";
        php.Value("SMTP") = "mail.example";
        mysql.Current().myCnf = "[mysqld]\nport=3307\n";
    }
    ApacheSettingsModel apache;
    PhpSettingsModel php;
    MySqlSettingsModel mysql;
};

class IniFileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetFileReplacer(&m_replacer);
        m_umask = ::umask(022);
    }
    void TearDown() override {
        ::umask(m_umask);
        SetFileReplacer(m_previous);
    }
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (PosixFileReplacer::IsTemporaryNameOf(e.path().filename().string(), "Halvex5.ini"))
                out.push_back(e.path().string());
        return out;
    }

    test::TempDir dir{"halvex-ini-safety"};
    std::string ini = dir.File("Halvex5.ini");

private:
    PosixFileReplacer m_replacer;
    FileReplacer* m_previous = nullptr;
    mode_t m_umask = 022;
};

TEST_F(IniFileSafetyTest, TwoConcurrentWriterProcessesLoseNoKey) {
    constexpr int kKeysEach = 500;
    ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", "200601230", ini));
    test::ChildProcess a({INI_WRITER, "keys", ini, "A", std::to_string(kKeysEach)}, {},
                         dir.File("a.stderr"));
    test::ChildProcess b({INI_WRITER, "keys", ini, "B", std::to_string(kKeysEach)}, {},
                         dir.File("b.stderr"));
    EXPECT_EQ(a.Wait(180s), std::optional<int>(0)) << test::TempDir::Read(dir.File("a.stderr"));
    EXPECT_EQ(b.Wait(180s), std::optional<int>(0)) << test::TempDir::Read(dir.File("b.stderr"));
    int lost = 0;
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < kKeysEach; ++i)
            if (ReadProfileString("S", prefix + std::to_string(i), "missing", ini) != "value")
                ++lost;
    std::printf("[ figures  ] keys lost with two concurrent writers: %d of %d\n", lost,
                2 * kKeysEach);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(ReadProfileString("Halvex", "VERSION", "", ini), "200601230");
    EXPECT_TRUE(Temporaries().empty());
}

// 500 writers killed at random moments: the file is always whole, what a killed write leaves
// is removed by the next write, and nothing it leaves is ever readable beyond the INI's own
// owner-only permissions.
TEST_F(IniFileSafetyTest, KilledWritesLeaveNoTemporaryFilesBehind) {
    constexpr int kKills = 500;
    ASSERT_TRUE(WriteProfileString("MYSQL", "MYSQL_ROOT_PASS", "secret", ini));
    ASSERT_EQ(ModeOf(ini), 0600u);
    std::mt19937 random(12345);
    std::size_t mostLeftovers = 0, leftoversSeen = 0;
    for (int i = 0; i < kKills; ++i) {
        test::ChildProcess writer({INI_WRITER, "loop", ini}, {});
        ASSERT_TRUE(writer.Started());
        // The kill lands at a random moment of start-up or of some write.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        ::kill(writer.Pid(), SIGKILL);
        writer.Wait(10s);
        const auto leftovers = Temporaries();
        mostLeftovers = std::max(mostLeftovers, leftovers.size());
        leftoversSeen += leftovers.size();
        for (const auto& t : leftovers)
            EXPECT_EQ(ModeOf(t) & ~0600u, 0u) << t << " is open to others";
        const std::string value = ReadProfileString("S", "KEY", "none", ini);
        ASSERT_TRUE(value == "old" || value == "new" || value == "none") << value;
        ASSERT_EQ(ReadProfileString("MYSQL", "MYSQL_ROOT_PASS", "", ini), "secret");
    }
    const std::size_t afterKills = Temporaries().size();
    ASSERT_TRUE(WriteProfileString("S", "KEY", "final", ini));
    std::printf("[ figures  ] after %d kills: %zu temporary files left (at most %zu at any time, "
                "%zu sightings); after one more write: %zu\n",
                kKills, afterKills, mostLeftovers, leftoversSeen, Temporaries().size());
    EXPECT_LE(mostLeftovers, 1u);
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_EQ(ModeOf(ini), 0600u);
}

TEST_F(IniFileSafetyTest, NewIniIsOwnerOnlyAndAnExistingFileKeepsItsMode) {
    struct Case {
        mode_t existing; // 0: no file yet
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {0, 022, 0600}, {0, 0, 0600}, {0640, 022, 0640}, {0664, 077, 0664}, {0600, 0, 0600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.existing << " umask " << c.umask);
        fs::remove(ini);
        if (c.existing != 0) {
            test::TempDir::Read(ini);
            dir.Write("Halvex5.ini", "[Halvex]\nLANG=LANG_EN\n");
            ::chmod(ini.c_str(), c.existing);
        }
        ::umask(c.umask);
        ASSERT_TRUE(WriteProfileString("MYSQL", "MYSQL_ROOT_PASS", "secret", ini));
        ::umask(022);
        EXPECT_EQ(ModeOf(ini), c.expected);
    }
    // Other files written by the replacer keep the usual default for new files.
    ASSERT_TRUE(ReplaceFileContents(dir.File("httpd.conf"), "Listen 80\n"));
    EXPECT_EQ(ModeOf(dir.File("httpd.conf")), 0644u);
}

// The servers' own files rewritten by the settings pages under a narrow umask keep the mode
// they had: Apache, php-cgi and MariaDB may run as users whom an owner-only file shuts out.
TEST_F(IniFileSafetyTest, ServerFilesRewrittenUnderANarrowUmaskKeepTheirModes) {
    for (const mode_t mode : {mode_t{0644}, mode_t{0640}}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        test::SettingsFiles f;
        for (const std::string& p : {f.Httpd(), f.PhpIni(), f.MyCnf()})
            ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
        ThreeChangedPages pages(f);
        ::umask(077);
        const SettingsReport reports[] = {pages.apache.Save(), pages.php.Save(),
                                          pages.mysql.Save()};
        ::umask(022);
        for (const SettingsReport& r : reports)
            EXPECT_TRUE(r.problems.empty()) << r.problems[0];
        EXPECT_NE(test::TempDir::Read(f.Httpd()).find("Port 8081\n"), std::string::npos);
        EXPECT_NE(test::TempDir::Read(f.PhpIni()).find("SMTP=mail.example\n"), std::string::npos);
        EXPECT_EQ(test::TempDir::Read(f.MyCnf()), "[mysqld]\nport=3307\n");
        for (const std::string& p : {f.Httpd(), f.PhpIni(), f.MyCnf()})
            EXPECT_EQ(ModeOf(p), mode) << p;
    }
}

// Another user (nobody) watches the folder while the INI is rewritten again and again: it
// can see the INI and its temporary files come and go, but can open none of them.
TEST_F(IniFileSafetyTest, AnotherUserCannotReadTheIniOrItsTemporaryFiles) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    for (fs::path p = dir.Path(); p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    ASSERT_TRUE(WriteProfileString("MYSQL", "MYSQL_ROOT_PASS", "secret", ini));
    test::ChildProcess writer({INI_WRITER, "loop", ini}, {}, dir.File("writer.stderr"));
    ASSERT_TRUE(writer.Started());
    const std::string spy =
        test::ShellOutput("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " +
                          std::string(INI_WRITER) + " spy '" + dir.Path() + "' Halvex5.ini 3000");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(spy, m, std::regex("opened: (\\d+) seen: (\\d+)"))) << spy;
    std::printf("[ figures  ] another user saw %s INI or temporary files, opened %s\n",
                m[2].str().c_str(), m[1].str().c_str());
    EXPECT_EQ(m[1].str(), "0");
    EXPECT_GT(std::stol(m[2].str()), 0); // it did look at them
    EXPECT_EQ(writer.Wait(0ms), std::nullopt)
        << "the writer stopped early: " << test::TempDir::Read(dir.File("writer.stderr"));
}

TEST_F(IniFileSafetyTest, ReadOnlyIniIsNotWrittenAndTheWriteFails) {
    for (const mode_t mode : {0444u, 0400u, 0555u}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        const std::string text = "[Halvex]\nLANG=LANG_EN\n";
        dir.Write("Halvex5.ini", text);
        ::chmod(ini.c_str(), mode);
        std::string error;
        EXPECT_FALSE(WriteProfileString("Halvex", "LANG", "LANG_KR", ini, error));
        EXPECT_EQ(error, ini + " is read-only; it was not changed");
        EXPECT_FALSE(ReplaceFileContents(ini, "replaced"));
        EXPECT_EQ(test::TempDir::Read(ini), text);
        EXPECT_EQ(ModeOf(ini), mode);
        EXPECT_TRUE(Temporaries().empty());
        ::chmod(ini.c_str(), 0600);
        fs::remove(ini);
    }
}

// A settings page that cannot replace its file says why in the replacer's own words (the
// file is read-only, a lock was held too long...), not in a guess made afterwards.
TEST_F(IniFileSafetyTest, ASavedPageThatCannotReplaceItsFileSaysWhyInTheReplacersWords) {
    test::SettingsFiles f;
    for (const std::string& p : {f.Httpd(), f.PhpIni(), f.MyCnf()})
        ASSERT_EQ(::chmod(p.c_str(), 0444), 0) << p;
    ThreeChangedPages pages(f);
    const std::string paths[] = {f.Httpd(), f.PhpIni(), f.MyCnf()};
    const SettingsReport reports[] = {pages.apache.Save(), pages.php.Save(), pages.mysql.Save()};
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        SCOPED_TRACE(paths[i]);
        ASSERT_EQ(reports[i].problems.size(), 1u);
        EXPECT_EQ(reports[i].problems[0], paths[i] + " is read-only; it was not changed");
    }
    for (const std::string& p : {f.Httpd(), f.PhpIni(), f.MyCnf()})
        ::chmod(p.c_str(), 0644);
}

TEST_F(IniFileSafetyTest, SymlinkedIniIsWrittenThroughToItsTarget) {
    fs::create_directories(dir.File("real"));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // link name, its text
        std::string target;                                     // the file really written
    };
    const std::string real = dir.File("real/Halvex5.ini");
    const Case cases[] = {
        {"absolute", {{"Halvex5.ini", real}}, real},
        {"relative", {{"Halvex5.ini", "real/Halvex5.ini"}}, real},
        {"link to a link", {{"Halvex5.ini", "hop.ini"}, {"hop.ini", "real/Halvex5.ini"}}, real},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("real/Halvex5.ini", "[Halvex]\nLANG=LANG_EN\n");
        ::chmod(real.c_str(), 0640);
        for (const auto& [name, text] : c.links) {
            fs::remove(dir.File(name));
            fs::create_symlink(text, dir.File(name));
        }
        ASSERT_TRUE(WriteProfileString("MYSQL", "MYSQL_ROOT_PASS", "secret", ini));
        EXPECT_TRUE(fs::is_symlink(ini));
        EXPECT_EQ(fs::read_symlink(ini).string(), c.links.front().second);
        EXPECT_EQ(test::TempDir::Read(c.target),
                  "[Halvex]\nLANG=LANG_EN\n[MYSQL]\nMYSQL_ROOT_PASS=secret\n");
        EXPECT_EQ(ModeOf(c.target), 0640u);
        EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_EN");
    }
    // A link whose target does not exist yet: the target is created, owner-only.
    fs::remove(real);
    ASSERT_TRUE(WriteProfileString("Halvex", "LANG", "LANG_KR", ini));
    EXPECT_TRUE(fs::is_symlink(ini));
    EXPECT_EQ(test::TempDir::Read(real), "[Halvex]\nLANG=LANG_KR\n");
    EXPECT_EQ(ModeOf(real), 0600u);
    // A loop of links is refused.
    fs::remove(dir.File("hop.ini"));
    fs::remove(ini);
    fs::create_symlink("hop.ini", ini);
    fs::create_symlink("Halvex5.ini", dir.File("hop.ini"));
    std::string error;
    EXPECT_FALSE(WriteProfileString("Halvex", "LANG", "LANG_KR", ini, error));
    EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
}

// On a full disk the write fails with the system's reason, and the INI and its folder stay
// as they were (a small file system of its own in a private mount namespace).
TEST_F(IniFileSafetyTest, WriteOntoAFullDiskFailsAndKeepsTheOldFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string disk = dir.File("disk");
    fs::create_directories(disk);
    const std::string text = "[MYSQL]\nMYSQL_ROOT_PASS=secret\n";
    dir.Write("Halvex5.ini", text);
    const std::string out = test::ShellOutput(
        "unshare -m --propagation private sh -c 'mount -t tmpfs -o size=64k tmpfs \"" + disk +
        "\" && cp -p \"" + ini + "\" \"" + disk + "/\" && (dd if=/dev/zero of=\"" + disk +
        "/fill\" bs=4k 2>/dev/null; true) && " + INI_WRITER + " keys \"" + disk +
        "/Halvex5.ini\" K 1 2>&1; echo \"rc=$?\"; cat \"" + disk + "/Halvex5.ini\"; ls -A \"" +
        disk + "\"'");
    EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
    // Nothing but the folder's (empty) lock file is added.
    EXPECT_NE(
        out.find("rc=1\n" + text + PosixFileReplacer::kLockFileName + "\nHalvex5.ini\nfill\n"),
        std::string::npos)
        << out;
}

TEST_F(IniFileSafetyTest, WriteGivesUpWhenAnotherProgramHoldsTheLockTooLong) {
    ASSERT_TRUE(WriteProfileString("Halvex", "LANG", "LANG_EN", ini));
    // Another program of this user holds the folder's lock.
    const int folder =
        ::open(dir.File(PosixFileReplacer::kLockFileName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    PosixFileReplacer impatient(300);
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(impatient.Update(
        ini, [](const std::optional<std::string>&) { return std::string("x"); }, {}, error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(error, ini + ": another program kept the file locked for more than 300 ms; it was "
                           "not changed");
    ::close(folder);
    EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_EN");
    EXPECT_TRUE(impatient.Update(
        ini, [](const std::optional<std::string>& c) { return *c + "X=1\n"; }, {}, error));
}

// Another user who may open the folder locks it, and tries the lock file: the owner's
// writes neither wait nor fail. The lock file is the owner's alone.
TEST_F(IniFileSafetyTest, AnotherUserCannotBlockAWrite) {
    if (::geteuid() != 0)
        GTEST_SKIP() << test::kSkipNotRoot << "switching to another user needs root";
    for (fs::path p = dir.Path(); p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    ASSERT_TRUE(WriteProfileString("Halvex", "LANG", "LANG_EN", ini));
    const std::string lockFile = dir.File(PosixFileReplacer::kLockFileName);
    struct stat st {};
    ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    const std::vector<std::string> asNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups"};
    auto run = [&](std::vector<std::string> args) {
        std::vector<std::string> argv = asNobody;
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    };
    // The lock file cannot even be opened.
    test::ChildProcess tryLock(run({"/usr/bin/flock", "-n", lockFile, "true"}), {},
                               dir.File("try.out"), dir.File("try.out"));
    EXPECT_NE(tryLock.Wait(30s), std::optional<int>(0)) << test::TempDir::Read(dir.File("try.out"));
    // The folder itself can, and stays locked while the owner writes.
    test::ChildProcess holder(run({"/usr/bin/flock", "-x", dir.Path(), "sleep", "30"}), {},
                              dir.File("hold.out"), dir.File("hold.out"));
    ASSERT_TRUE(holder.Started());
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(holder.Wait(0ms), std::nullopt) << test::TempDir::Read(dir.File("hold.out"));
    PosixFileReplacer interactive(PosixFileReplacer::kInteractiveLockWaitMs);
    std::string error;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(interactive.Update(
            ini, [](const std::optional<std::string>& c) { return *c + "X=1\n"; }, {}, error))
            << error;
    }
    holder.Kill();
}

// A lock file that is a link, or another user's, is refused with the reason, and the file
// is not changed.
TEST_F(IniFileSafetyTest, AForeignLockFileIsRefusedWithTheReason) {
    ASSERT_TRUE(WriteProfileString("Halvex", "LANG", "LANG_EN", ini));
    const std::string lockFile = dir.File(PosixFileReplacer::kLockFileName);
    const std::string elsewhere = dir.File("elsewhere");
    fs::remove(lockFile);
    fs::create_symlink(elsewhere, lockFile);
    PosixFileReplacer replacer;
    std::string error;
    auto change = [](const std::optional<std::string>&) { return std::string("x"); };
    EXPECT_FALSE(replacer.Update(ini, change, {}, error));
    EXPECT_NE(error.find("lock file " + lockFile), std::string::npos) << error;
    EXPECT_NE(error.find("it was not changed"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_EN");
    fs::remove(lockFile);
    if (::geteuid() != 0)
        return;
    // Root's folder, another user's lock file in it.
    { std::ofstream create(lockFile); }
    ASSERT_EQ(::chown(lockFile.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(replacer.Update(ini, change, {}, error));
    EXPECT_NE(error.find("belongs to another user (uid 65534)"), std::string::npos) << error;
    EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_EN");
}

// The replacement reaches the disk before it takes the old file's place, and the rename
// reaches it with the folder: fsync of the temporary file, then the rename, then fsync of
// the folder.
TEST_F(IniFileSafetyTest, TemporaryFileIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
    if (!fs::exists("/usr/bin/strace"))
        GTEST_SKIP() << "strace is not installed";
    const std::string trace = dir.File("trace");
    test::ShellOutput("/usr/bin/strace -f -o '" + trace +
                      "' -e trace=openat,fsync,rename,renameat,renameat2 " + INI_WRITER +
                      " keys '" + ini + "' K 1");
    ASSERT_EQ(ReadProfileString("S", "K0", "", ini), "value");
    const std::string log = test::TempDir::Read(trace);
    const std::regex order(
        "openat\\([^\\n]*\\.Halvex5\\.ini\\.[0-9a-f]{16}\\.tmp\", O_WRONLY[^\\n]*= (\\d+)\\n"
        "(?:[^\\n]*\\n)*?[^\\n]*fsync\\(\\1\\)[^\\n]*= 0\\n"
        "(?:[^\\n]*\\n)*?[^\\n]*rename[^\\n]*Halvex5\\.ini\"[^\\n]*= 0\\n"
        "(?:[^\\n]*\\n)*?[^\\n]*fsync\\(\\d+\\)[^\\n]*= 0\\n");
    EXPECT_TRUE(std::regex_search(log, order)) << log;
}

} // namespace
} // namespace hvx
