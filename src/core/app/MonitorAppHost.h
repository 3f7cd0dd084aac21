#pragma once

#include "core/common/MessageSink.h"

#include <string>
#include <string_view>

namespace hvx {

// What the monitor's start-up needs from the world around it.
class MonitorAppHost : public MessageSink {
public:
    // Full path of the running program.
    virtual std::string ProgramPath() = 0;
    // The system's locale name, for the language choice ("ko_KR.UTF-8").
    virtual std::string SystemLocale() = 0;
    // Installs the menu look (once, reference counted by the host).
    virtual void InstallMenuHook() = 0;
    virtual void RemoveMenuHook() = 0;
    // True when this is the only monitor of this user; false when another one runs.
    virtual bool AcquireSingleInstance() = 0;
    // Asks the monitor that already runs to show its window; silently does nothing when
    // it cannot be reached.
    virtual void ShowRunningInstance() = 0;
    // Runs the monitor window until it ends; returns the exit code of its loop.
    virtual int RunMainWindow() = 0;
    // One line for the program's log (standard error), not for a message box.
    virtual void LogNote(std::string_view note) = 0;
};

} // namespace hvx
