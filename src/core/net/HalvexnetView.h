#pragma once

#include <string>

namespace hvx {

// What the HALVEXNET client shows through the window that hosts it.
class HalvexnetView {
public:
    virtual ~HalvexnetView() = default;
    // The HALVEXNET status line (control 1003).
    virtual void SetHalvexnetStatus(const std::string& text) = 0;
    // The HALVEXNET notifier popup, with its appear / stay / disappear times.
    virtual void PopupHalvexnet(const std::string& text, unsigned showMs, unsigned stayMs,
                                unsigned hideMs) = 0;
    // The window's m_bUpdateAvailable.
    virtual void SetUpdateAvailable(bool available) = 0;
};

} // namespace hvx
