#pragma once

#include <string>

namespace hvx {

// Opens a downloaded file that is not a program the way the desktop opens a file.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Whether a graphical session is there to show anything.
    virtual bool HasDisplay() const = 0;
    // Hands the file to the desktop's opener and does not wait; false with the reason when
    // the opener cannot be started.
    virtual bool Open(const std::string& path, std::string& reason) = 0;
};

} // namespace hvx
