#include "core/toolkit/CHoverTracker.h"

namespace hvx {

void CHoverTracker::Notify() {
    if (m_options & kRepaint)
        m_host.Repaint(m_owner);
    if (m_options & kFrameChanged)
        m_host.RecomputeFrame(m_owner);
}

bool CHoverTracker::OnMouseMove(Window window) {
    if (window == nullptr)
        window = m_owner;
    if (m_hovered) {
        if (window == m_tracked)
            return false;
        // The mouse moved onto another window of the same control: move the leave
        // request over, the picture stays as it is.
        if (m_tracked != nullptr)
            m_host.CancelLeave(m_tracked);
        m_host.RequestLeave(window);
        m_tracked = window;
        return false;
    }
    m_hovered = true;
    Notify();
    m_host.RequestLeave(window);
    m_tracked = window;
    return true;
}

bool CHoverTracker::OnMouseLeave(Window window) {
    if (window == nullptr)
        window = m_owner;
    // A leave that is not for the tracked window, or a second one after the first, changes
    // nothing (Qt reports leaves without being asked, unlike a one-shot leave request).
    if (!m_hovered || window != m_tracked)
        return false;
    m_hovered = false;
    m_tracked = nullptr;
    Notify();
    return true;
}

} // namespace hvx
