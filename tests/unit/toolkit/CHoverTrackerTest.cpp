/*
 * CHoverTracker keeps one hovered flag for a control and asks a host to repaint it, recompute its
 * frame, and request or cancel a leave notification. These tests use a host that logs each request
 * by window name. OnMouseMove and OnMouseLeave return true only when the hovered state actually
 * changes. The options passed to Init decide whether that change repaints, recomputes the frame,
 * does both, or does neither.
 */
#include "core/toolkit/CHoverTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvx {
namespace {

// Records what the tracker asks of the window system.
class RecordingHost : public HoverTrackerHost {
public:
    void Repaint(Window w) override { log.push_back("repaint " + Name(w)); }
    void RecomputeFrame(Window w) override { log.push_back("frame " + Name(w)); }
    void RequestLeave(Window w) override { log.push_back("track " + Name(w)); }
    void CancelLeave(Window w) override { log.push_back("cancel " + Name(w)); }
    // Name tells windows apart by comparing pointers with the two int members, which serve only as
    // distinct window handles.
    std::string Name(Window w) const { return w == &combo ? "combo" : w == &edit ? "edit" : "?"; }

    int combo = 0, edit = 0;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(CHoverTracker, ButtonEnterMoveLeave) {
    RecordingHost host;
    CHoverTracker t(host);
    t.Init(&host.combo, CHoverTracker::kRepaint);
    EXPECT_FALSE(t.IsHovered());
    EXPECT_TRUE(t.OnMouseMove());
    EXPECT_TRUE(t.IsHovered());
    EXPECT_FALSE(t.OnMouseMove()); // further moves change nothing
    EXPECT_TRUE(t.OnMouseLeave());
    EXPECT_FALSE(t.IsHovered());
    EXPECT_FALSE(t.OnMouseLeave()); // a second leave is no change
    EXPECT_EQ(host.log, (Log{"repaint combo", "track combo", "repaint combo"}));
}

// A combo box and its edit child count as one hover area. Moving into the edit cancels the combo's
// leave request and tracks the edit instead, with no repaint, and moving back does the reverse. A
// leave ends hover only when it comes from the window currently tracked.
TEST(CHoverTracker, MovingBetweenComboAndEditOnlyMovesTheLeaveRequest) {
    RecordingHost host;
    CHoverTracker t(host);
    t.Init(&host.combo, CHoverTracker::kRepaint);
    EXPECT_TRUE(t.OnMouseMove(&host.combo));
    EXPECT_FALSE(t.OnMouseMove(&host.edit));
    // The combo's own leave for the window it no longer tracks is ignored.
    EXPECT_FALSE(t.OnMouseLeave(&host.combo));
    EXPECT_TRUE(t.IsHovered());
    EXPECT_FALSE(t.OnMouseMove(&host.combo));
    EXPECT_EQ(t.Tracked(), &host.combo);
    EXPECT_TRUE(t.OnMouseLeave(&host.combo));
    EXPECT_EQ(host.log, (Log{"repaint combo", "track combo", "cancel combo", "track edit",
                             "cancel edit", "track combo", "repaint combo"}));
}

TEST(CHoverTracker, OptionsChooseRepaintAndFrame) {
    struct Case {
        std::uint16_t options;
        Log expected;
    };
    // In every case the log order is the repaint, then the frame, then the leave request.
    const Case cases[] = {
        {0, {"track combo"}},
        {CHoverTracker::kRepaint, {"repaint combo", "track combo"}},
        {CHoverTracker::kFrameChanged, {"frame combo", "track combo"}},
        {CHoverTracker::kRepaint | CHoverTracker::kFrameChanged,
         {"repaint combo", "frame combo", "track combo"}},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        CHoverTracker t(host);
        t.Init(&host.combo, c.options);
        t.OnMouseMove();
        EXPECT_EQ(host.log, c.expected) << c.options;
    }
}

} // namespace
} // namespace hvx
