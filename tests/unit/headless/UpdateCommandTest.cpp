// --update and --update --yes against a scripted update server, monitor and updater.
#include "core/headless/UpdateCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace hvx {
namespace {

// Each override hands back a field the case sets beforehand and counts its calls, so a case checks
// both the printed lines and which actions RunUpdateCommand really took.
class ScriptedUpdate : public UpdateCommandHost {
public:
    // Release that FetchRemoteRelease returns; the test starts it at 200701010, which is newer
    // than the 200601230 passed as the running release.
    std::string remote;
    std::string fetchError;
    Handover handover = Handover::NoMonitor;
    bool updaterStarts = true;
    // Calls made to AskMonitorToUpdate and StartUpdater, compared with Case::asked and
    // Case::started after the run.
    int asked = 0, started = 0;
    std::vector<std::string> out, err;

    std::string FetchRemoteRelease(std::string& error) override {
        error = fetchError;
        return remote;
    }
    Handover AskMonitorToUpdate() override {
        ++asked;
        return handover;
    }
    // With updaterStarts false, the error is filled in and false returned, and the
    // YesWithoutAnUpdater case expects that error text to be printed.
    bool StartUpdater(std::string& error) override {
        ++started;
        if (!updaterStarts)
            error = "HVX_Update is missing";
        return updaterStarts;
    }
    void Print(std::string_view line) override { out.emplace_back(line); }
    void PrintError(std::string_view line) override { err.emplace_back(line); }

    // Searches both streams, so a case only names the words it expects and not whether they went
    // to output or error.
    bool Said(std::string_view part) const {
        auto has = [&](const std::string& l) { return l.find(part) != std::string::npos; };
        return std::any_of(out.begin(), out.end(), has) || std::any_of(err.begin(), err.end(), has);
    }
};

struct Case {
    const char* name;
    bool yes;
    // Optional change to the host before the run; nullptr keeps the defaults: a newer remote
    // release, no running monitor and an updater that starts.
    std::function<void(ScriptedUpdate&)> setup;
    int exitCode;
    int asked, started;
    const char* says;
};

class UpdateTable : public ::testing::TestWithParam<Case> {};

TEST_P(UpdateTable, SaysWhatItFoundAndDoesOnlyWhatWasAsked) {
    const Case& c = GetParam();
    ScriptedUpdate host;
    host.remote = "200701010";
    if (c.setup)
        c.setup(host);
    MonitorCommandLine line;
    line.mode = MonitorRunMode::Update;
    line.yes = c.yes;
    // The cases show the pattern: without yes nothing is asked or started; with yes and a newer
    // release the monitor is asked once, and the updater is started only when the monitor answers
    // NoMonitor.
    EXPECT_EQ(RunUpdateCommand(line, "200601230", host), c.exitCode);
    EXPECT_EQ(host.asked, c.asked);
    EXPECT_EQ(host.started, c.started);
    EXPECT_TRUE(host.Said(c.says))
        << ::testing::PrintToString(host.out) << ::testing::PrintToString(host.err);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateTable,
    ::testing::Values(
        Case{"UpToDate", false, [](ScriptedUpdate& h) { h.remote = "200601230"; }, kExitDone, 0, 0,
             "up to date: release 200601230"},
        Case{"UpToDateWithYesDoesNothing", true, [](ScriptedUpdate& h) { h.remote = "200601230"; },
             kExitDone, 0, 0, "up to date"},
        Case{"NewReleaseIsOnlyToldWithoutYes", false, nullptr, kExitNotReached, 0, 0,
             "a new release exists: 200701010 (this is 200601230)"},
        Case{"ServerUnreachable", true,
             [](ScriptedUpdate& h) {
                 // An empty release together with an error stands for a failed fetch; the case
                 // expects kExitCheckFailed and no monitor or updater call.
                 h.remote.clear();
                 h.fetchError = "couldn't connect to server";
             },
             kExitCheckFailed, 0, 0, "could not be asked: couldn't connect to server"},
        Case{"YesHandsOverToTheRunningMonitor", true,
             [](ScriptedUpdate& h) { h.handover = UpdateCommandHost::Handover::Done; }, kExitDone,
             1, 0, "the monitor ends"},
        Case{"YesWithoutMonitorStartsTheUpdater", true, nullptr, kExitDone, 1, 1,
             "the updater installs"},
        Case{"YesWithAMonitorThatRefuses", true,
             [](ScriptedUpdate& h) { h.handover = UpdateCommandHost::Handover::Refused; },
             kExitNotReached, 1, 0, "did not start the updater"},
        Case{"YesWithoutAnUpdater", true, [](ScriptedUpdate& h) { h.updaterStarts = false; },
             kExitNotReached, 1, 1, "HVX_Update is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace hvx
