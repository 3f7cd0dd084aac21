#pragma once

#include <optional>
#include <string>

namespace hvx {

class Processes;

// The external access check hands over to the separate Port Probe program in the install
// directory. It is not part of this system and may well be missing.
struct PortProbeStart {
    bool started = false;
    std::string problem; // why not, for the user; empty when started
};

// Starts "<install>PortProbe.exe" (the program "PortProbe" here) shown; when it is missing
// or cannot start nothing happens but the reason.
PortProbeStart StartPortProbe(Processes& processes, const std::string& installDir);

} // namespace hvx
