#pragma once

#include <string>
#include <vector>

namespace hvx {

// A launched process as the server objects keep it. All zero means "no process".
struct ProcessInfo {
    int processId = 0;
    int threadId = 0;

    bool operator==(const ProcessInfo&) const = default;
};

// One entry of the system's process list.
struct ProcessEntry {
    int processId = 0;
    std::string exeName; // executable file name without its folder
    int parentId = 0;    // 0 when unknown
    // The command line as the process was started (argv[0] first); empty when it cannot
    // be read.
    std::vector<std::string> arguments{};
};

} // namespace hvx
