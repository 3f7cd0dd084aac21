/*
 * Slides a notification window in from the taskbar's edge of the work area, holds it and slides it
 * back out, each phase a chain of ticks on the timer host. Popup picks the edge, places the window
 * just outside the work area and starts timer 1; AppearStep moves it m_step per tick until fully
 * in, then starts timer 2, whose tick starts timer 3; DisappearStep moves it back and calls Hide.
 * SetSize must come before Popup, since the slide uses the stored size.
 */
#include "core/toolkit/NotifierMachine.h"

namespace hvx {

// Example: work 0,0,1920,1040 on a 1920 x 1080 screen has the same width and the same top, so the
// bar is at the bottom.
TaskbarEdge DecideTaskbarEdge(const ScreenRect& work, const ScreenRect& screen) {
    // Sizes compare as unsigned values, so a broken (negative) work area counts as large.
    const auto workW = static_cast<unsigned>(work.Width());
    const auto workH = static_cast<unsigned>(work.Height());
    const auto screenW = static_cast<unsigned>(screen.Width());
    const auto screenH = static_cast<unsigned>(screen.Height());
    if (workW < screenW)
        return work.left == screen.left ? TaskbarEdge::Right : TaskbarEdge::Left;
    if (workH < screenH && work.top != screen.top)
        return TaskbarEdge::Top;
    return TaskbarEdge::Bottom;
}

// The timer callbacks capture this, so every timer is killed before the machine goes away.
NotifierMachine::~NotifierMachine() {
    m_timers.KillTimer(kTimerAppear);
    m_timers.KillTimer(kTimerWait);
    m_timers.KillTimer(kTimerDisappear);
}

void NotifierMachine::StartTimer(int id, unsigned ms) {
    m_timers.SetTimer(id, ms, [this, id] { OnTimer(id); });
}

void NotifierMachine::MoveToCurrent() {
    m_view.MoveWindow(m_x, m_y, m_width, m_height);
}

void NotifierMachine::Popup(const std::string& text, unsigned showMs, unsigned stayMs,
                            unsigned hideMs, const ScreenRect& work, const ScreenRect& screen) {
    m_text = text;
    m_showMs = showMs;
    m_stayMs = stayMs;
    m_hideMs = hideMs;
    m_work = work;
    m_placement = DecideTaskbarEdge(work, screen);
    const bool sideways = m_placement == TaskbarEdge::Left || m_placement == TaskbarEdge::Right;

    switch (m_state) {
    case kHidden: {
        // Number of steps of a full slide; a window smaller than one step still takes one.
        int steps = (sideways ? m_width : m_height) / m_step;
        // Example: width 200 with step 2 gives 100 steps; showMs 500 then ticks every 5 ms. Both
        // intervals are integer divisions fixed here for the whole showing.
        if (steps <= 0)
            steps = 1;
        const auto d = static_cast<unsigned>(steps);
        m_appearInterval = showMs / d;
        m_disappearInterval = hideMs / d;
        switch (m_placement) {
        case TaskbarEdge::Right:
            m_startX = work.right;
            m_startY = work.bottom - m_height;
            break;
        case TaskbarEdge::Left:
            m_startX = work.left - m_width;
            m_startY = work.bottom - m_height;
            break;
        case TaskbarEdge::Top:
            m_startX = work.right - m_width;
            m_startY = work.top - m_height;
            break;
        case TaskbarEdge::Bottom:
            m_startX = work.right - m_width;
            m_startY = work.bottom;
            break;
        }
        m_x = m_startX;
        m_y = m_startY;
        // Placed just beyond the edge before it shows, so nothing flashes elsewhere.
        MoveToCurrent();
        m_view.ShowWindow();
        StartTimer(kTimerAppear, m_appearInterval);
        break; // the state turns 1 on the first tick
    }
    // Still sliding in: only redraw; AppearStep starts the wait with the updated m_stayMs when the
    // slide ends.
    case kAppearing:
        m_view.Redraw();
        break;
    case kWaiting:
        m_view.Redraw();
        StartTimer(kTimerWait, m_stayMs);
        break;
    case kDisappearing:
        m_timers.KillTimer(kTimerDisappear);
        StartTimer(kTimerWait, m_stayMs);
        // Sliding out: only the sliding axis jumps back to the fully shown position, then the wait
        // runs again.
        switch (m_placement) {
        case TaskbarEdge::Right:
            m_x = work.right - m_width;
            break;
        case TaskbarEdge::Left:
            m_x = work.left;
            break;
        case TaskbarEdge::Top:
            m_y = work.top;
            break;
        case TaskbarEdge::Bottom:
            m_y = work.bottom - m_height;
            break;
        }
        MoveToCurrent();
        m_view.Redraw();
        break; // stays 3 until the wait is over and timer 3 ticks again
    }
}

void NotifierMachine::Hide() {
    // Every slide timer stops, also the one a Popup started before its first tick.
    m_timers.KillTimer(kTimerAppear);
    m_timers.KillTimer(kTimerWait);
    m_timers.KillTimer(kTimerDisappear);
    m_view.MoveWindow(0, 0, 0, 0);
    m_view.HideWindow();
    m_state = kHidden;
}

void NotifierMachine::OnTimer(int id) {
    switch (id) {
    case kTimerAppear:
        AppearStep();
        break;
    case kTimerWait:
        // Killing the wait timer here makes it fire once; the disappear steps then run until
        // DisappearStep calls Hide.
        m_timers.KillTimer(kTimerWait);
        StartTimer(kTimerDisappear, m_disappearInterval);
        break;
    case kTimerDisappear:
        DisappearStep();
        break;
    default:
        break;
    }
}

void NotifierMachine::AppearStep() {
    m_state = kAppearing;
    bool moved = false;
    // Top and Left add m_step until the offset from the start reaches the size; Right and Bottom
    // subtract. Example: height 100 at the bottom moves on 50 ticks, and the 51st ends the slide.
    switch (m_placement) {
    case TaskbarEdge::Top:
        if (m_y - m_startY < m_height) {
            m_y += m_step;
            moved = true;
        }
        break;
    case TaskbarEdge::Left:
        if (m_x - m_startX < m_width) {
            m_x += m_step;
            moved = true;
        }
        break;
    case TaskbarEdge::Right:
        if (m_x > m_startX - m_width) {
            m_x -= m_step;
            moved = true;
        }
        break;
    case TaskbarEdge::Bottom:
        if (m_y > m_startY - m_height) {
            m_y -= m_step;
            moved = true;
        }
        break;
    }
    // The tick that finds nothing to move sets the waiting state and starts the stay timer.
    if (!moved) {
        m_timers.KillTimer(kTimerAppear);
        StartTimer(kTimerWait, m_stayMs);
        m_state = kWaiting;
    }
    MoveToCurrent();
}

void NotifierMachine::DisappearStep() {
    m_state = kDisappearing;
    bool moved = false;
    switch (m_placement) {
    case TaskbarEdge::Top:
        if (m_y > m_startY) {
            m_y -= m_step;
            moved = true;
        }
        break;
    case TaskbarEdge::Left:
        if (m_x > m_startX) {
            m_x -= m_step;
            moved = true;
        }
        break;
    case TaskbarEdge::Right:
        if (m_x < m_startX) {
            m_x += m_step;
            moved = true;
        }
        break;
    case TaskbarEdge::Bottom:
        if (m_y < m_startY) {
            m_y += m_step;
            moved = true;
        }
        break;
    }
    // Back at the start position: Hide kills all timers, hides the window and sets the state to
    // hidden.
    if (!moved) {
        m_timers.KillTimer(kTimerDisappear);
        Hide();
        return;
    }
    MoveToCurrent();
}

} // namespace hvx
