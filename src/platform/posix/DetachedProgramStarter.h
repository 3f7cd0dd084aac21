#pragma once

#include "core/updater/ProgramStarter.h"

namespace hvx {

// Starts a program in a session of its own (so it outlives the starter and its terminal)
// and does not wait for it.
class DetachedProgramStarter : public ProgramStarter {
public:
    bool Start(const std::string& program, const std::vector<std::string>& args) override;
};

} // namespace hvx
