#pragma once

#include <string>

namespace hvx {

// What the DNIP client shows through the window that hosts it.
class DnipView {
public:
    virtual ~DnipView() = default;
    // The DNIP status line (control 1009).
    virtual void SetDnipStatus(const std::string& text) = 0;
    // The DNIP notifier popup, with its appear / stay / disappear times.
    virtual void PopupDnip(const std::string& text, unsigned showMs, unsigned stayMs,
                           unsigned hideMs) = 0;
    // The window's m_bUpdateAvailable.
    virtual void SetUpdateAvailable(bool available) = 0;
};

} // namespace hvx
