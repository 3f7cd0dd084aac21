// The syntax test's bounded wait, with a scripted process table and clock (the real Apache
// runs in the integration tests).
#include "core/settings/ApacheSyntaxTest.h"

#include "core/common/Clock.h"
#include "core/system/Processes.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace hvx {
namespace {

using State = ApacheSyntaxTest::State;

class StepClock : public Clock {
public:
    std::uint64_t NowMs() const override { return now; }
    std::uint64_t now = 5000;
};

// A process that "runs" until told to end, and writes its output when it does.
class ScriptedApache : public Processes {
public:
    unsigned CreateProcess(const std::string& commandLine, const LaunchOptions& options,
                           ProcessInfo* info) override {
        commandLines.push_back(commandLine);
        outputPath = options.outputPath;
        if (startError == 0 && info)
            info->processId = 77;
        return startError;
    }
    unsigned StartDetached(const std::string&, bool) override { return 0; }
    bool IsProcessAlive(int pid) override { return pid == 77 && alive; }
    bool ListProcesses(std::vector<ProcessEntry>&) override { return true; }
    void Sleep(unsigned) override {}
    bool EndProcess(int pid, bool force) override {
        ended.push_back({pid, force});
        alive = false;
        return true;
    }

    std::vector<std::pair<int, bool>> ended;
    unsigned startError = 0;
    bool alive = true;
    std::string outputPath;
    std::vector<std::string> commandLines;
};

TEST(ApacheSyntaxTest, VerdictsAndTheTimeLimit) {
    struct Case {
        const char* name;
        std::string output; // what Apache wrote; null-like "-" for nothing at all
        bool ends;          // Apache ends before the limit
        State verdict;
    } cases[] = {
        {"Syntax OK as the only line", "Syntax OK\n", true, State::Passed},
        {"warnings before Syntax OK", "AH00558: could not determine name\r\nSyntax OK\r\n", true,
         State::Passed},
        {"an error", "AH00526: Syntax error on line 3\n", true, State::Failed},
        {"an empty result file", "", true, State::Failed},
        {"Apache never ends", "", false, State::TimedOut},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        ScriptedApache apache;
        StepClock clock;
        ApacheSyntaxTest test(apache, clock, dir.Path());
        ASSERT_EQ(test.Start(), State::Running) << c.name;
        // phptemp/ is made when missing, and Apache's output goes to the result file.
        EXPECT_TRUE(std::filesystem::is_directory(dir.File("phptemp"))) << c.name;
        EXPECT_EQ(apache.outputPath, dir.File("phptemp/apachetest.txt")) << c.name;
        EXPECT_EQ(apache.commandLines,
                  (std::vector<std::string>{"\"" + dir.Path() + "Server/Apache/Apache.exe\" -t"}));
        clock.now += 19999;
        EXPECT_EQ(test.Poll(), State::Running) << c.name;
        dir.Write("phptemp/apachetest.txt", c.output);
        apache.alive = !c.ends;
        clock.now += 1;
        EXPECT_EQ(test.Poll(), c.verdict) << c.name;
        EXPECT_EQ(test.Poll(), c.verdict) << c.name; // settled
        // Only an Apache that outlives the limit is ended, and at once.
        using Ended = std::vector<std::pair<int, bool>>;
        const Ended expected = c.ends ? Ended{} : Ended{{77, true}};
        EXPECT_EQ(apache.ended, expected) << c.name;
    }
}

TEST(ApacheSyntaxTest, AnApacheThatCannotStartIsToldWithItsPath) {
    test::TempDir dir;
    ScriptedApache apache;
    apache.startError = 2;
    StepClock clock;
    ApacheSyntaxTest test(apache, clock, dir.Path());
    EXPECT_EQ(test.Start(), State::NotStarted);
    EXPECT_NE(test.Problem().find("Server/Apache/Apache.exe: cannot be started (error 2)"),
              std::string::npos);
}

TEST(ApacheSyntaxTest, APhptempThatCannotBeMadeIsTold) {
    test::TempDir dir;
    dir.Write("phptemp", "a file where the folder should be");
    ScriptedApache apache;
    StepClock clock;
    ApacheSyntaxTest test(apache, clock, dir.Path());
    EXPECT_EQ(test.Start(), State::NotStarted);
    EXPECT_NE(test.Problem().find("phptemp"), std::string::npos);
    EXPECT_TRUE(apache.commandLines.empty());
}

} // namespace
} // namespace hvx
