#pragma once

#include "core/updater/DesktopOpener.h"
#include "platform/posix/PosixProcesses.h"

namespace hvx {

// DesktopOpener on xdg-open, for an X11 or Wayland session (DISPLAY or WAYLAND_DISPLAY set).
class PosixDesktopOpener : public DesktopOpener {
public:
    explicit PosixDesktopOpener(PosixProcesses& processes) : m_processes(processes) {}

    bool HasDisplay() const override;
    bool Open(const std::string& path, std::string& reason) override;

private:
    PosixProcesses& m_processes;
};

} // namespace hvx
