// The one hover-event feed of the toolkit's controls: which Qt events move the tracker,
// which take the hover away, and that a control's own leave handling replaces the plain
// leave.
#include "ui/toolkit/QtHoverHost.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace hvx {
namespace {

TEST(QtHoverHostFeed, EachEventTypeMovesLeavesOrIsLeftAlone) {
    struct Case {
        QEvent::Type type;
        bool fed;          // Feed takes it as a hover event
        bool hoveredAfter; // starting from hovered for Leave, from not hovered otherwise
    };
    const Case cases[] = {
        {QEvent::Enter, true, true},
        {QEvent::MouseMove, true, true},
        {QEvent::Leave, true, false},
        {QEvent::HoverMove, false, false},
        {QEvent::MouseButtonPress, false, false},
        {QEvent::Paint, false, false},
    };
    QWidget widget;
    for (const Case& c : cases) {
        QtHoverHost host;
        CHoverTracker tracker(host);
        tracker.Init(QtHoverHost::Of(&widget), CHoverTracker::kRepaint);
        if (c.type == QEvent::Leave)
            tracker.OnMouseMove(QtHoverHost::Of(&widget));
        EXPECT_EQ(QtHoverHost::Feed(tracker, c.type, &widget), c.fed) << c.type;
        EXPECT_EQ(tracker.IsHovered(), c.hoveredAfter) << c.type;
    }
}

TEST(QtHoverHostFeed, AGivenLeaveRunsInsteadOfThePlainOne) {
    QWidget widget;
    QtHoverHost host;
    CHoverTracker tracker(host);
    tracker.Init(QtHoverHost::Of(&widget), CHoverTracker::kRepaint);
    ASSERT_TRUE(QtHoverHost::Feed(tracker, QEvent::Enter, &widget));
    ASSERT_TRUE(tracker.IsHovered());

    int leaves = 0;
    EXPECT_TRUE(QtHoverHost::Feed(tracker, QEvent::Leave, &widget, [&] { ++leaves; }));
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(tracker.IsHovered()); // the control decides: the mouse may be on its field
    EXPECT_FALSE(QtHoverHost::Feed(tracker, QEvent::Paint, &widget, [&] { ++leaves; }));
    EXPECT_EQ(leaves, 1);
}

} // namespace
} // namespace hvx
