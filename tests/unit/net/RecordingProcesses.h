#pragma once

#include "core/system/Processes.h"

#include <string>
#include <vector>

namespace hvx::test {

// Processes that only writes down the command lines it is asked to start.
class RecordingProcesses : public Processes {
public:
    unsigned CreateProcess(const std::string& commandLine, const LaunchOptions&,
                           ProcessInfo*) override {
        started.push_back(commandLine);
        return 0;
    }
    unsigned StartDetached(const std::string& commandLine, bool) override {
        started.push_back(commandLine);
        return 0;
    }
    bool IsProcessAlive(int) override { return false; }
    bool ListProcesses(std::vector<ProcessEntry>&) override { return true; }
    void Sleep(unsigned) override {}

    std::vector<std::string> started;
};

} // namespace hvx::test
