#pragma once

#include <string>
#include <vector>

namespace hvx {

// Runs a helper program to its end, with a time limit, and keeps what it printed.
struct CommandRun {
    int exitCode = -1; // -1: could not start, or killed at the time limit
    bool timedOut = false;
    std::string output; // stdout and stderr together
};

CommandRun RunCommand(const std::vector<std::string>& argv, unsigned timeoutMs);

} // namespace hvx
