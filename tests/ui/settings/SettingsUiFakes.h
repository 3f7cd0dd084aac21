/*
 * Records what the settings widgets ask of the desktop, the process table and the command path, so
 * a test can assert on the recorded calls without touching the system. Each fake appends its
 * arguments to a public vector and returns a fixed value. UiDeps owns one of each fake and hands
 * them to widgets as a single SettingsDeps.
 */
#pragma once

// Stand-ins for the desktop and the process table in the settings widget tests.

#include "core/common/Clock.h"
#include "core/settings/SettingsDeps.h"
#include "core/system/Processes.h"
#include "core/system/Shell.h"

#include "SettingsFixture.h"

#include <string>
#include <vector>

namespace hvx::test {

class RecordingShell : public Shell {
public:
    // Every shell call reports 0. Only browser and document requests are recorded.
    unsigned OpenInBrowser(const std::string& url) override {
        opened.push_back(url);
        return 0;
    }
    unsigned OpenDocument(const std::string& path) override {
        documents.push_back(path);
        return 0;
    }
    unsigned RunInTerminal(const std::string&, const std::vector<std::string>&) override {
        return 0;
    }
    unsigned ShowServices(const std::vector<std::string>&, std::string&) override { return 0; }
    std::vector<std::string> opened;
    std::vector<std::string> documents;
};

// CreateProcess records its command line and returns 2. StartDetached returns `detachedResult`. No
// process is ever alive, and listing succeeds with an empty list.
class NoProcesses : public Processes {
public:
    unsigned CreateProcess(const std::string& commandLine, const LaunchOptions&,
                           ProcessInfo*) override {
        started.push_back(commandLine);
        return 2;
    }
    unsigned StartDetached(const std::string& commandLine, bool) override {
        started.push_back(commandLine);
        return detachedResult;
    }
    bool IsProcessAlive(int) override { return false; }
    bool ListProcesses(std::vector<ProcessEntry>&) override { return true; }
    void Sleep(unsigned) override {}
    std::vector<std::string> started;
    // The default of 2 leaves the Port Probe start unfinished; a test sets it to 0 to let the
    // sheet close.
    unsigned detachedResult = 2;
};

class FixedClock : public Clock {
public:
    // Time never advances, so clock-based values stay the same across runs.
    std::uint64_t NowMs() const override { return 1000; }
};

// `deps` is declared last, so the fakes it refers to are built before it. Commands a widget sends
// through it collect in `commands`.
struct UiDeps {
    explicit UiDeps(const std::string& installDir)
        : deps{installDir, processes, shell,
               autostart,  clock,     [this](int command) { commands.push_back(command); }} {}
    RecordingShell shell;
    NoProcesses processes;
    RecordingAutostart autostart;
    FixedClock clock;
    std::vector<int> commands;
    SettingsDeps deps;
};

} // namespace hvx::test
