#pragma once

#include <cstdint>

namespace hvx {

// What a hover tracker asks of the window system. Windows are opaque handles.
class HoverTrackerHost {
public:
    using Window = const void*;
    virtual ~HoverTrackerHost() = default;
    // Repaint the owner's whole client area (without erasing).
    virtual void Repaint(Window owner) = 0;
    // Make the owner recompute its frame (no move, size or reorder).
    virtual void RecomputeFrame(Window owner) = 0;
    // Ask to be told when the mouse leaves `window`; cancel such a request.
    virtual void RequestLeave(Window window) = 0;
    virtual void CancelLeave(Window window) = 0;
};

// Tells whether the mouse is over a control (or over one of the windows that report to
// it, such as a combo box's edit field) and asks for a repaint when that changes.
class CHoverTracker {
public:
    using Window = HoverTrackerHost::Window;

    static constexpr std::uint16_t kRepaint = 0x0001;
    static constexpr std::uint16_t kFrameChanged = 0x0002;

    explicit CHoverTracker(HoverTrackerHost& host) : m_host(host) {}

    void Init(Window owner, std::uint16_t options) {
        m_owner = owner;
        m_options = options;
    }
    bool IsHovered() const { return m_hovered; }
    Window Tracked() const { return m_tracked; }

    // Returns true when the state changed to hovered. A null window means the owner.
    bool OnMouseMove(Window window = nullptr);
    // Returns true when the state changed to not hovered. A null window means the owner.
    bool OnMouseLeave(Window window = nullptr);

private:
    void Notify();

    HoverTrackerHost& m_host;
    Window m_owner = nullptr;
    Window m_tracked = nullptr;
    std::uint16_t m_options = 0;
    bool m_hovered = false;
};

} // namespace hvx
