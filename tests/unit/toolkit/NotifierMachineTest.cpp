/*
 * Tests a notification window that slides in from the taskbar edge, waits, and slides back out.
 * `ManualTimerHost` advances time by hand and `RecordingView` records every show, hide, move and
 * redraw the machine asks for. `DecideTaskbarEdge` picks the edge from the work area and the
 * screen, and that edge sets the start position and the slide direction. Each slide interval is
 * the phase time divided by the number of 2-pixel steps. The state runs hidden, appearing,
 * waiting, disappearing and hidden again, and a new `Popup` in each state has its own effect.
 */
#include "core/toolkit/NotifierMachine.h"
#include "core/common/ManualTimerHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace hvx {
namespace {

// One recorded `MoveWindow` call; the defaulted equality lets `EXPECT_EQ` compare whole moves.
struct Move {
    int x, y, w, h;
    bool operator==(const Move&) const = default;
};

// Draws nothing; `visible` follows the last show or hide, and `shows` counts `ShowWindow` calls,
// so a fresh show can be told apart from reusing a window that is already up.
class RecordingView : public NotifierView {
public:
    void ShowWindow() override {
        visible = true;
        ++shows;
    }
    void HideWindow() override { visible = false; }
    void MoveWindow(int x, int y, int w, int h) override { moves.push_back({x, y, w, h}); }
    void Redraw() override { ++redraws; }

    bool visible = false;
    int shows = 0, redraws = 0;
    std::vector<Move> moves;
};

// A 1920x1080 screen; each work area below lacks 40 or 60 pixels on one side, as a taskbar on that
// side would take.
const ScreenRect kScreen{0, 0, 1920, 1080};
const ScreenRect kWorkBottom{0, 0, 1920, 1040}; // bar at the bottom
const ScreenRect kWorkTop{0, 40, 1920, 1080};
const ScreenRect kWorkLeft{60, 0, 1920, 1080};
const ScreenRect kWorkRight{0, 0, 1860, 1080};

// The machine is sized 180x100 before any `Popup`; `Popup` uses 500 ms to show, 3000 ms to stay
// and 500 ms to hide, with the bar at the bottom unless told otherwise.
class NotifierFixture : public ::testing::Test {
protected:
    NotifierFixture() { machine.SetSize(180, 100); }
    void Popup(const std::string& text, const ScreenRect& work = kWorkBottom) {
        machine.Popup(text, 500, 3000, 500, work, kScreen);
    }

    ManualTimerHost timers;
    RecordingView view;
    // Declared after `timers` and `view`, so both exist before the machine is built from
    // references to them.
    NotifierMachine machine{timers, view};
};

// The edge is the side where the work area falls short of the screen; a work area equal to the
// screen falls back to `Bottom`.
TEST(DecideTaskbarEdge, Table) {
    struct Case {
        ScreenRect work, screen;
        TaskbarEdge edge;
    };
    const Case cases[] = {
        {kWorkBottom, kScreen, TaskbarEdge::Bottom},
        {kWorkTop, kScreen, TaskbarEdge::Top},
        {kWorkLeft, kScreen, TaskbarEdge::Left},
        {kWorkRight, kScreen, TaskbarEdge::Right},
        {kScreen, kScreen, TaskbarEdge::Bottom}, // no bar at all
        // A second screen to the right: the left edge is compared with the screen's own.
        {{1920, 0, 3780, 1080}, {1920, 0, 3840, 1080}, TaskbarEdge::Right},
        {{1980, 0, 3840, 1080}, {1920, 0, 3840, 1080}, TaskbarEdge::Left},
        {{1920, 40, 3840, 1080}, {1920, 0, 3840, 1080}, TaskbarEdge::Top},
        // A work area wider than the screen (inverted, compared unsigned) is not "narrower".
        {{0, 0, -5, 1040}, kScreen, TaskbarEdge::Bottom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideTaskbarEdge(c.work, c.screen), c.edge)
            << c.work.left << "," << c.work.top << "," << c.work.right << "," << c.work.bottom;
}

// Bottom edge: x starts at 1920 - 180 = 1740 and y at the work area's bottom, 1040, just outside
// it; fully shown means y = 1040 - 100 = 940.
TEST_F(NotifierFixture, FullSlideAtTheBottom) {
    Popup("hello");
    EXPECT_EQ(machine.Placement(), TaskbarEdge::Bottom);
    EXPECT_EQ(machine.AppearInterval(), 10u); // 500 / (100 / 2)
    EXPECT_EQ(machine.DisappearInterval(), 10u);
    EXPECT_EQ(machine.StartX(), 1920 - 180);
    EXPECT_EQ(machine.StartY(), 1040);
    EXPECT_TRUE(view.visible);
    // State 0 until the first tick.
    EXPECT_EQ(machine.GetState(), NotifierMachine::kHidden);
    EXPECT_EQ(timers.IntervalOf(NotifierMachine::kTimerAppear), 10u);
    view.moves.clear();

    // The first tick, one interval in, moves the window 2 pixels: 1040 to 1038.
    timers.Advance(10);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kAppearing);
    EXPECT_EQ(machine.Y(), 1038);
    // 49 more ticks, 50 in all, give 1040 - 2 * 50 = 940.
    timers.Advance(490); // 50 moves of 2 pixels in all
    EXPECT_EQ(machine.Y(), 940);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kAppearing);
    // This tick moves nothing further but records one more move at 940, which is why 51 moves are
    // expected.
    timers.Advance(10); // the 51st tick finds it fully shown
    EXPECT_EQ(machine.GetState(), NotifierMachine::kWaiting);
    EXPECT_FALSE(timers.IsTimerActive(NotifierMachine::kTimerAppear));
    EXPECT_EQ(timers.IntervalOf(NotifierMachine::kTimerWait), 3000u);
    ASSERT_EQ(view.moves.size(), 51u);
    // Move i is at 1038 - 2i, so the last of these 50 is at 940.
    for (std::size_t i = 0; i < 50; ++i)
        EXPECT_EQ(view.moves[i], (Move{1740, 1038 - 2 * static_cast<int>(i), 180, 100}));
    EXPECT_EQ(view.moves.back(), (Move{1740, 940, 180, 100}));

    timers.Advance(2999);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kWaiting);
    timers.Advance(1); // the wait is over: timer 3 starts, state follows on its tick
    EXPECT_FALSE(timers.IsTimerActive(NotifierMachine::kTimerWait));
    EXPECT_EQ(timers.IntervalOf(NotifierMachine::kTimerDisappear), 10u);
    // First disappear tick, 10 ms after the wait ended: 940 to 942.
    timers.Advance(10);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kDisappearing);
    EXPECT_EQ(machine.Y(), 942);
    // 49 more ticks bring y back to 1040 while the window is still visible; only the next tick
    // hides it.
    timers.Advance(490);
    EXPECT_EQ(machine.Y(), 1040);
    EXPECT_TRUE(view.visible);
    timers.Advance(10);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kHidden);
    EXPECT_FALSE(view.visible);
    // Hiding ends with a zero-size move and leaves none of the three timers running.
    EXPECT_EQ(view.moves.back(), (Move{0, 0, 0, 0}));
    for (int id : {1, 2, 3})
        EXPECT_FALSE(timers.IsTimerActive(id)) << id;
}

// Left: x = 60 - 180 = -120 and y = 1080 - 100 = 980, interval 500 / 90 = 5 in integer division;
// Right starts at 1860 and is shown at 1860 - 180 = 1680; Top starts at 40 - 100 = -60.
TEST_F(NotifierFixture, StartPositionsAndDirectionsPerEdge) {
    struct Case {
        ScreenRect work;
        TaskbarEdge edge;
        int startX, startY, shownX, shownY;
        unsigned interval;
    };
    const Case cases[] = {
        {kWorkBottom, TaskbarEdge::Bottom, 1740, 1040, 1740, 940, 10},
        {kWorkTop, TaskbarEdge::Top, 1740, -60, 1740, 40, 10},
        {kWorkLeft, TaskbarEdge::Left, 60 - 180, 980, 60, 980, 5}, // 500 / (180 / 2)
        {kWorkRight, TaskbarEdge::Right, 1860, 980, 1680, 980, 5},
    };
    for (const Case& c : cases) {
        ManualTimerHost t;
        RecordingView v;
        NotifierMachine m(t, v);
        m.SetSize(180, 100);
        m.Popup("x", 500, 3000, 500, c.work, kScreen);
        EXPECT_EQ(m.Placement(), c.edge);
        EXPECT_EQ(m.StartX(), c.startX);
        EXPECT_EQ(m.StartY(), c.startY);
        EXPECT_EQ(m.AppearInterval(), c.interval);
        t.Advance(c.interval);
        // One step of 2 pixels towards the shown place.
        EXPECT_EQ(std::abs(m.X() - c.startX) + std::abs(m.Y() - c.startY), 2);
        // 100 intervals are more than the 51 or 91 ticks any edge needs to reach waiting.
        t.Advance(c.interval * 100);
        EXPECT_EQ(m.GetState(), NotifierMachine::kWaiting);
        EXPECT_EQ(m.X(), c.shownX);
        EXPECT_EQ(m.Y(), c.shownY);
    }
}

// Show, stay and hide times that differ, so a swapped pair of slide timers shows: each
// phase ticks at its own interval, and its first step comes exactly one interval in.
TEST(NotifierSlideTimes, AppearAndDisappearTickAtTheirOwnIntervals) {
    // Integer intervals: left with a slow hide gives 1000 / 90 = 11; top gives 200 / 50 = 4 to
    // show and 1500 / 50 = 30 to hide.
    struct Case {
        const char* name;
        ScreenRect work;
        unsigned showMs, stayMs, hideMs;
        unsigned appear, disappear; // one step of 2 pixels each
        int steps;
    };
    const Case cases[] = {
        {"bottom, slow hide", kWorkBottom, 500, 3000, 1000, 10, 20, 50}, // 100 px
        {"bottom, slow show", kWorkBottom, 1000, 3000, 500, 20, 10, 50},
        {"left, slow hide", kWorkLeft, 500, 3000, 1000, 5, 11, 90}, // 180 px sideways
        {"top, long stay", kWorkTop, 200, 7000, 1500, 4, 30, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualTimerHost t;
        RecordingView v;
        NotifierMachine m(t, v);
        m.SetSize(180, 100);
        m.Popup("x", c.showMs, c.stayMs, c.hideMs, c.work, kScreen);
        EXPECT_EQ(m.AppearInterval(), c.appear);
        EXPECT_EQ(m.DisappearInterval(), c.disappear);
        EXPECT_EQ(t.IntervalOf(NotifierMachine::kTimerAppear), c.appear);
        EXPECT_FALSE(t.IsTimerActive(NotifierMachine::kTimerDisappear));
        const int startX = m.StartX(), startY = m.StartY();

        // Appearing: no step before one appear interval, then one step per interval.
        t.Advance(c.appear - 1);
        EXPECT_EQ(m.GetState(), NotifierMachine::kHidden);
        t.Advance(1);
        EXPECT_EQ(m.GetState(), NotifierMachine::kAppearing);
        EXPECT_EQ(std::abs(m.X() - startX) + std::abs(m.Y() - startY), 2);
        t.Advance(c.appear * static_cast<unsigned>(c.steps - 1));
        EXPECT_EQ(std::abs(m.X() - startX) + std::abs(m.Y() - startY), 2 * c.steps);
        EXPECT_EQ(m.GetState(), NotifierMachine::kAppearing);
        t.Advance(c.appear); // the tick that finds it fully shown
        ASSERT_EQ(m.GetState(), NotifierMachine::kWaiting);
        const int shownX = m.X(), shownY = m.Y();

        // The stay, then the disappear timer at its own interval.
        EXPECT_EQ(t.IntervalOf(NotifierMachine::kTimerWait), c.stayMs);
        // At the end of the stay the disappear timer runs and the appear timer has stayed off.
        t.Advance(c.stayMs);
        EXPECT_EQ(t.IntervalOf(NotifierMachine::kTimerDisappear), c.disappear);
        EXPECT_FALSE(t.IsTimerActive(NotifierMachine::kTimerAppear));
        t.Advance(c.disappear - 1);
        EXPECT_EQ(m.X(), shownX);
        EXPECT_EQ(m.Y(), shownY);
        t.Advance(1);
        EXPECT_EQ(m.GetState(), NotifierMachine::kDisappearing);
        EXPECT_EQ(std::abs(m.X() - shownX) + std::abs(m.Y() - shownY), 2);
        t.Advance(c.disappear * static_cast<unsigned>(c.steps - 1));
        EXPECT_EQ(m.X(), startX);
        EXPECT_EQ(m.Y(), startY);
        EXPECT_TRUE(v.visible);
        t.Advance(c.disappear);
        EXPECT_EQ(m.GetState(), NotifierMachine::kHidden);
        EXPECT_FALSE(v.visible);
    }
}

// 510 ms reaches waiting and 2000 ms of the stay pass; the second `Popup` redraws once and
// restarts the full 3000 ms stay.
TEST_F(NotifierFixture, PopupWhileWaitingReplacesTextAndRestartsTheStay) {
    Popup("first");
    timers.Advance(510);
    ASSERT_EQ(machine.GetState(), NotifierMachine::kWaiting);
    timers.Advance(2000);
    const int redraws = view.redraws;
    Popup("second");
    EXPECT_EQ(machine.Text(), "second");
    EXPECT_EQ(view.redraws, redraws + 1);
    timers.Advance(2999); // a full stay from the second Popup
    EXPECT_EQ(machine.GetState(), NotifierMachine::kWaiting);
    EXPECT_FALSE(timers.IsTimerActive(NotifierMachine::kTimerDisappear));
    timers.Advance(1);
    EXPECT_TRUE(timers.IsTimerActive(NotifierMachine::kTimerDisappear));
}

// 510 ms to wait, 3000 ms of stay, then 200 ms of hide, which is 20 ticks of 2 pixels: 940 + 40 =
// 980.
TEST_F(NotifierFixture, PopupWhileDisappearingReturnsAtOnceAndStays) {
    Popup("first");
    timers.Advance(510 + 3000 + 200); // 20 steps back down
    ASSERT_EQ(machine.GetState(), NotifierMachine::kDisappearing);
    ASSERT_EQ(machine.Y(), 980);
    // The window jumps back to 940 at once, the disappear timer stops and a new stay starts; the
    // state changes only on the next slide tick.
    Popup("again");
    EXPECT_EQ(machine.Y(), 940);
    EXPECT_EQ(view.moves.back(), (Move{1740, 940, 180, 100}));
    EXPECT_EQ(machine.GetState(), NotifierMachine::kDisappearing); // until timer 3 ticks
    EXPECT_FALSE(timers.IsTimerActive(NotifierMachine::kTimerDisappear));
    EXPECT_EQ(timers.IntervalOf(NotifierMachine::kTimerWait), 3000u);
    timers.Advance(2999);
    EXPECT_EQ(machine.Y(), 940);
    // The stay ends at 3000 ms and the disappear timer first ticks 10 ms later, at 3010, moving y
    // to 942.
    timers.Advance(11);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kDisappearing);
    EXPECT_EQ(machine.Y(), 942);
    timers.Advance(1000);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kHidden);
}

// While appearing, `Popup` only swaps the text: no second show, no move, and the slide ends on the
// first schedule, since 100 + 410 = 510.
TEST_F(NotifierFixture, PopupWhileAppearingOnlyRedraws) {
    Popup("first");
    timers.Advance(100);
    ASSERT_EQ(machine.GetState(), NotifierMachine::kAppearing);
    const int y = machine.Y();
    Popup("second");
    EXPECT_EQ(machine.Text(), "second");
    EXPECT_EQ(machine.Y(), y);
    EXPECT_EQ(view.shows, 1);
    timers.Advance(410);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kWaiting);
}

// The appear timer is cancelled before its first tick, so 10 s of time brings the window back
// neither in view nor into any state.
TEST_F(NotifierFixture, HideBeforeTheFirstTickStopsTheSlide) {
    Popup("x");
    machine.Hide();
    EXPECT_FALSE(view.visible);
    timers.Advance(10000);
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kHidden);
    EXPECT_FALSE(timers.IsTimerActive(NotifierMachine::kTimerAppear));
}

// `Hide` while waiting clears all three timers; the next `Popup` starts again from 1040 and shows
// the window a second time.
TEST_F(NotifierFixture, HideWhileWaitingAndPopupAgainStartsFresh) {
    Popup("x");
    timers.Advance(600);
    machine.Hide();
    for (int id : {1, 2, 3})
        EXPECT_FALSE(timers.IsTimerActive(id));
    Popup("y");
    EXPECT_EQ(machine.Y(), 1040);
    EXPECT_EQ(view.shows, 2);
}

// With a 1-pixel window, half the distance is 0 steps, yet the show interval is the whole 500 ms,
// and the window reaches waiting after two ticks.
TEST_F(NotifierFixture, WindowSmallerThanAStepStillSlides) {
    machine.SetSize(1, 1);
    Popup("x");
    EXPECT_EQ(machine.AppearInterval(), 500u);
    timers.Advance(500);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kAppearing);
    timers.Advance(500);
    EXPECT_EQ(machine.GetState(), NotifierMachine::kWaiting);
}

} // namespace
} // namespace hvx
