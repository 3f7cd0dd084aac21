#pragma once

#include <optional>
#include <string>

namespace hvx {

class LangModule;
class Processes;

// The external access check hands over to the separate Port Probe program in the install
// directory. It is not part of this system and may well be missing.
struct PortProbeStart {
    bool started = false;
    std::string problem; // why not, for the user in the page's language; empty when started
};

// "<install>PortProbe" (or "PortProbe.exe") is there.
bool IsPortProbeInstalled(const std::string& installDir);

// Starts "<install>PortProbe.exe" (the program "PortProbe" here) shown; when it is missing
// or cannot start nothing happens but the reason, in the texts of `texts` (the built-in
// ones where the module lacks them).
PortProbeStart StartPortProbe(Processes& processes, const std::string& installDir,
                              const LangModule& texts);

// The note under the button: that Halvex ends for Port Probe, or, when Port Probe is not
// installed, that the check cannot run and Halvex keeps running.
std::string PortProbeNote(const std::string& installDir, const LangModule& texts);

} // namespace hvx
