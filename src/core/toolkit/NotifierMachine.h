#pragma once

#include "core/common/TimerHost.h"

#include <string>

namespace hvx {

// A rectangle in screen coordinates, right and bottom exclusive.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The edge of the screen where the task bar lies.
enum class TaskbarEdge { Top = 1, Left = 2, Right = 3, Bottom = 4 };

// Where the task bar lies, from the work area against the whole screen: narrower with
// the work area's left edge at the screen's left, the bar is on the right; narrower
// otherwise, on the left; lower with the top edge not at the screen's top, on top;
// else at the bottom.
TaskbarEdge DecideTaskbarEdge(const ScreenRect& work, const ScreenRect& screen);

// What the notifier machine asks of its window.
class NotifierView {
public:
    virtual ~NotifierView() = default;
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual void MoveWindow(int x, int y, int width, int height) = 0;
    virtual void Redraw() = 0;
};

// The slide of a taskbar notifier: hidden (0) -> appearing (1) -> waiting (2) ->
// disappearing (3) -> hidden, driven by timers 1 (appear steps), 2 (stay time) and
// 3 (disappear steps) of its own timer host.
class NotifierMachine {
public:
    enum State { kHidden = 0, kAppearing = 1, kWaiting = 2, kDisappearing = 3 };
    static constexpr int kTimerAppear = 1;
    static constexpr int kTimerWait = 2;
    static constexpr int kTimerDisappear = 3;

    NotifierMachine(TimerHost& timers, NotifierView& view) : m_timers(timers), m_view(view) {}
    ~NotifierMachine();
    NotifierMachine(const NotifierMachine&) = delete;
    NotifierMachine& operator=(const NotifierMachine&) = delete;

    // Size of the window (the skin's size).
    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
    }

    // Shows or refreshes a notification; `work` is the work area of the screen and
    // `screen` the whole screen.
    void Popup(const std::string& text, unsigned showMs, unsigned stayMs, unsigned hideMs,
               const ScreenRect& work, const ScreenRect& screen);
    void Hide();

    State GetState() const { return m_state; }
    const std::string& Text() const { return m_text; }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    int StartX() const { return m_startX; }
    int StartY() const { return m_startY; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TaskbarEdge Placement() const { return m_placement; }
    unsigned AppearInterval() const { return m_appearInterval; }
    unsigned DisappearInterval() const { return m_disappearInterval; }
    int Step() const { return m_step; }

private:
    void OnTimer(int id);
    void AppearStep();
    void DisappearStep();
    void StartTimer(int id, unsigned ms);
    void MoveToCurrent();

    TimerHost& m_timers;
    NotifierView& m_view;
    std::string m_text;
    State m_state = kHidden;
    unsigned m_showMs = 0, m_stayMs = 0, m_hideMs = 0;
    unsigned m_appearInterval = 0, m_disappearInterval = 0;
    int m_startX = 0, m_startY = 0;
    int m_x = 0, m_y = 0;
    int m_width = 0, m_height = 0;
    TaskbarEdge m_placement = TaskbarEdge::Bottom;
    int m_step = 2;
    ScreenRect m_work;
};

} // namespace hvx
