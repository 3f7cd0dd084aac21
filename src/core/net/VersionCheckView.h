#pragma once

#include <string>

namespace hvx {

// What the version check uses of the window that hosts it.
class VersionCheckView {
public:
    virtual ~VersionCheckView() = default;
    // The update notifier popup, with its appear / stay / disappear times.
    virtual void PopupUpdate(const std::string& text, unsigned showMs, unsigned stayMs,
                             unsigned hideMs) = 0;
    // The window's m_bUpdateAvailable.
    virtual void SetUpdateAvailable(bool available) = 0;
    virtual bool IsUpdateAvailable() const = 0;
    // Ends the monitor (the quit message): the window runs its shutdown.
    virtual void Quit() = 0;
};

} // namespace hvx
