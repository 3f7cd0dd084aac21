#pragma once

#include <string>
#include <vector>

namespace hvx {

// Starts a program with its arguments and does not wait for it.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Whether the program could be started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& args) = 0;
};

} // namespace hvx
