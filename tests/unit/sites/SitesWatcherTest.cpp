// The sites watcher's steps with Apache's program scripted (what it is run with, how it
// ends) and time moved by hand: which program runs for which state of Apache, what each
// ending does to sites.conf, the wait for a starting Apache, a program that hangs, changes
// during a pass, and folders named once. The real program and inotify are in
// tests/integration/sites.
#include "TempDir.h"

#include "core/common/ManualTimerHost.h"
#include "core/sites/SitesConf.h"
#include "core/sites/SitesWatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using namespace hvx;
using hvx::test::TempDir;

namespace {

// Apache's program as the watcher sees it: each run stays alive until the test ends it.
class ScriptedProcesses : public Processes {
public:
    unsigned CreateProcess(const std::string& commandLine, const LaunchOptions& options,
                           ProcessInfo* info) override {
        runs.push_back(commandLine);
        keptOutput.push_back(options.keepOutput);
        if (refuse)
            return 2;
        info->processId = ++lastPid;
        alive.insert(lastPid);
        return 0;
    }
    unsigned StartDetached(const std::string&, bool) override { return 0; }
    bool IsProcessAlive(int pid) override { return alive.count(pid) != 0; }
    bool ListProcesses(std::vector<ProcessEntry>&) override { return false; }
    void Sleep(unsigned) override {}
    std::optional<ChildExit> TakeChildExit(int pid) override {
        const auto it = ended.find(pid);
        if (it == ended.end())
            return std::nullopt;
        ChildExit exit = it->second;
        ended.erase(it);
        return exit;
    }
    bool EndProcess(int pid, bool) override {
        endedByForce.push_back(pid);
        alive.erase(pid);
        ended[pid] = {137, ""};
        return true;
    }

    // The last run ends with `code`, saying `output`.
    void End(int code, const std::string& output = {}) {
        alive.erase(lastPid);
        ended[lastPid] = {code, output};
    }

    std::vector<std::string> runs;
    std::vector<bool> keptOutput;
    std::set<int> alive;
    std::map<int, ChildExit> ended;
    std::vector<int> endedByForce;
    int lastPid = 100;
    bool refuse = false;
};

class SitesWatcherSteps : public ::testing::Test {
protected:
    SitesWatcherSteps() {
        dir.Write("Server/Apache/conf/httpd.conf",
                  "Listen 8080\nIncludeOptional \"x/Server/Apache/conf/sites.conf\"\n");
        std::filesystem::create_directories(dir.Path() + "htdocs/shop");
        watcher.SetObserver([this](SitesWatcher::Outcome outcome, const std::string& detail) {
            outcomes.push_back(outcome);
            details.push_back(detail);
        });
    }

    std::string Conf() const { return TempDir::Read(SitesConfPath(dir.Path())); }
    bool ConfExists() const { return std::filesystem::exists(SitesConfPath(dir.Path())); }
    // Past the quiet time, and a poll of the running program.
    void Tick(unsigned ms = 50) { timers.Advance(ms); }

    TempDir dir{"halvex-sites-watcher"};
    ScriptedProcesses processes;
    ManualTimerHost timers;
    ServerState apache = Stopped;
    std::vector<std::string> logged, warned, details;
    std::vector<SitesWatcher::Outcome> outcomes;
    // No event sources: the watcher polls the programs it runs with its timers.
    SitesWatcher watcher{SitesWatcherParts{
        dir.Path(), processes, timers, nullptr, nullptr, [this] { return apache; },
        [this](const std::string& line) { logged.push_back(line); },
        [this](const std::string& line) { warned.push_back(line); }}};
};

TEST_F(SitesWatcherSteps, EachStateOfApacheAndEachEndingOfItsProgram) {
    using O = SitesWatcher::Outcome;
    struct Case {
        const char* name;
        ServerState apache;
        bool hadFile;     // a sites.conf was there before
        int exitCode;     // how the program run ends
        const char* runs; // the arguments it was run with
        O outcome;
        bool newFileStays;
    };
    const Case cases[] = {
        {"stopped, test passes", Stopped, true, 0, "-t", O::Written, true},
        {"stopped, test fails", Stopped, true, 1, "-t", O::TestFailed, false},
        {"stopped, test fails, no file before", Stopped, false, 1, "-t", O::TestFailed, false},
        {"running, reloaded", Running, true, 0, "-k restart", O::Reloaded, true},
        {"running, restart refused by the test", Running, true, 3, "-k restart", O::TestFailed,
         false},
        {"running, restart failed otherwise", Running, true, 1, "-k restart", O::ReloadFailed,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(SitesConfPath(dir.Path()));
        if (c.hadFile)
            dir.Write("Server/Apache/conf/sites.conf", "# before\n");
        processes.runs.clear();
        outcomes.clear();
        warned.clear();
        apache = c.apache;
        watcher.Start();
        Tick();
        ASSERT_EQ(processes.runs.size(), 1u);
        EXPECT_EQ(processes.runs[0],
                  "\"" + dir.Path() + "Server/Apache/Apache.exe\" " + std::string(c.runs));
        EXPECT_TRUE(processes.keptOutput[0]);
        EXPECT_TRUE(watcher.Busy());
        EXPECT_NE(Conf().find("shop.localhost"), std::string::npos); // written before the run
        processes.End(c.exitCode, "AH00526: Syntax error on line 1: Invalid command 'Bad'");
        Tick(20);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], c.outcome);
        EXPECT_FALSE(watcher.Busy());
        if (c.newFileStays) {
            EXPECT_NE(Conf().find("shop.localhost"), std::string::npos);
        } else if (c.hadFile) {
            EXPECT_EQ(Conf(), "# before\n");
        } else {
            EXPECT_FALSE(ConfExists());
        }
        if (c.outcome == O::TestFailed || c.outcome == O::ReloadFailed) {
            ASSERT_EQ(warned.size(), 1u);
            EXPECT_NE(warned[0].find("Invalid command 'Bad'"), std::string::npos) << warned[0];
        } else {
            EXPECT_TRUE(warned.empty());
        }
        watcher.Stop();
    }
}

TEST_F(SitesWatcherSteps, TheSameFoldersWriteNothingAndRunNothing) {
    watcher.Start();
    Tick();
    processes.End(0);
    Tick(20);
    processes.runs.clear();
    watcher.Refresh();
    Tick();
    EXPECT_TRUE(processes.runs.empty());
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1], SitesWatcher::Outcome::Unchanged);
}

// An Apache that was starting may have read the file before it was written: once it runs,
// it is reloaded; if it stops instead, the written file is what its next start reads.
TEST_F(SitesWatcherSteps, AStartingApacheIsReloadedOnceItRuns) {
    for (ServerState then : {Running, Stopped}) {
        std::filesystem::remove(SitesConfPath(dir.Path()));
        processes.runs.clear();
        outcomes.clear();
        apache = Starting;
        watcher.Start();
        Tick();
        processes.End(0);
        Tick(20);
        EXPECT_TRUE(outcomes.empty());
        EXPECT_TRUE(watcher.Busy());
        Tick(1000);
        EXPECT_EQ(processes.runs.size(), 1u) << "nothing runs while Apache starts";
        apache = then;
        Tick(200);
        if (then == Running) {
            ASSERT_EQ(processes.runs.size(), 2u);
            EXPECT_NE(processes.runs[1].find("-k restart"), std::string::npos);
            processes.End(0);
            Tick(20);
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0], SitesWatcher::Outcome::Reloaded);
        } else {
            EXPECT_EQ(processes.runs.size(), 1u);
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0], SitesWatcher::Outcome::Written);
        }
        watcher.Stop();
    }
}

TEST_F(SitesWatcherSteps, AProgramThatHangsIsEndedAndThePreviousFileKept) {
    dir.Write("Server/Apache/conf/sites.conf", "# before\n");
    watcher.Start();
    Tick();
    ASSERT_EQ(processes.runs.size(), 1u);
    timers.Advance(SitesWatcher::kProgramLimitMs - 100);
    EXPECT_TRUE(outcomes.empty());
    timers.Advance(200);
    EXPECT_EQ(processes.endedByForce, std::vector<int>{processes.lastPid});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], SitesWatcher::Outcome::TestFailed);
    EXPECT_NE(details[0].find("did not answer"), std::string::npos) << details[0];
    EXPECT_EQ(Conf(), "# before\n");
}

TEST_F(SitesWatcherSteps, AProgramThatCannotBeRunKeepsThePreviousFile) {
    dir.Write("Server/Apache/conf/sites.conf", "# before\n");
    processes.refuse = true;
    for (ServerState state : {Stopped, Running}) {
        outcomes.clear();
        apache = state;
        watcher.Refresh();
        Tick();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], SitesWatcher::Outcome::TestFailed);
        EXPECT_EQ(Conf(), "# before\n");
    }
}

// A change while a pass runs is not lost: one more pass follows the one under way.
TEST_F(SitesWatcherSteps, AChangeDuringAPassMakesOneMorePass) {
    watcher.Start();
    Tick();
    std::filesystem::create_directories(dir.Path() + "htdocs/blog");
    watcher.Refresh();
    watcher.Refresh();
    Tick();
    EXPECT_EQ(processes.runs.size(), 1u) << "one program at a time";
    processes.End(0);
    Tick(20);
    Tick();
    ASSERT_EQ(processes.runs.size(), 2u);
    EXPECT_NE(Conf().find("blog.localhost"), std::string::npos);
    processes.End(0);
    Tick(20);
    EXPECT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(watcher.Busy());
}

TEST_F(SitesWatcherSteps, AFolderThatCannotBeASiteIsNamedOnceUntilItGoes) {
    std::filesystem::create_directories(dir.Path() + "htdocs/my shop");
    watcher.Start();
    Tick();
    processes.End(0);
    Tick(20);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("'my shop'"), std::string::npos);
    for (int i = 0; i < 3; ++i) {
        watcher.Refresh();
        Tick();
    }
    EXPECT_EQ(warned.size(), 1u);
    std::filesystem::remove(dir.Path() + "htdocs/my shop");
    watcher.Refresh();
    Tick();
    std::filesystem::create_directories(dir.Path() + "htdocs/my shop");
    watcher.Refresh();
    Tick();
    EXPECT_EQ(warned.size(), 2u) << "back again, named again";
}

// An httpd.conf that cannot be read: said, and the sites are still written for the day
// it includes them.
TEST_F(SitesWatcherSteps, AnUnreadableHttpdConfIsSaid) {
    std::filesystem::remove(dir.Path() + "Server/Apache/conf/httpd.conf");
    watcher.Start();
    ASSERT_FALSE(warned.empty());
    EXPECT_NE(warned[0].find("httpd.conf"), std::string::npos) << warned[0];
}

} // namespace
