// The request runner of the window: slow work off the user-interface thread, results
// back on it in the order the requests were made, nothing after a cancel.
#include "ui/common/QtRequestRunner.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace hvx {
namespace {

using namespace std::chrono_literals;

TEST(QtRequestRunner, WorkRunsAwayFromTheUiThreadAndAppliesInPostingOrderOnIt) {
    // Post takes work to run off the calling thread; the work returns an Apply that the runner
    // runs back on the user-interface thread.
    QtRequestRunner runner;
    QThread* const ui = QThread::currentThread();
    std::vector<int> applied;
    std::atomic<int> workOnUi{0};
    std::atomic<int> applyOffUi{0};
    // The first request is the slowest: its result still comes first.
    const std::vector<std::chrono::milliseconds> delays = {120ms, 0ms, 40ms, 0ms};
    for (int i = 0; i < static_cast<int>(delays.size()); ++i) {
        // i and its delay are captured by value because the loop variables change; the returned
        // Apply keeps its own copy of i.
        runner.Post([&, i, delay = delays[static_cast<std::size_t>(i)]]() -> RequestRunner::Apply {
            if (QThread::currentThread() == ui)
                ++workOnUi;
            std::this_thread::sleep_for(delay);
            return [&, i] {
                if (QThread::currentThread() != ui)
                    ++applyOffUi;
                applied.push_back(i);
            };
        });
    }
    EXPECT_TRUE(applied.empty()) << "Post never runs the work in the caller";
    // qWaitFor processes events while it waits, which is what lets the queued applies run on this
    // thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return applied.size() == delays.size(); }, 5000));
    // Request 0 sleeps 120 ms and request 1 not at all, yet the applies come in posting order.
    EXPECT_EQ(applied, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(workOnUi.load(), 0);
    EXPECT_EQ(applyOffUi.load(), 0);
    EXPECT_EQ(runner.Busy(), 0u);
}

TEST(QtRequestRunner, CancelAllDropsWaitingWorkAndEveryPendingApply) {
    QtRequestRunner runner;
    std::atomic<int> ran{0};
    int applied = 0;
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    // Spins until released, so the test can cancel while this work runs and the second request, as
    // the test expects, still waits.
    runner.Post([&]() -> RequestRunner::Apply {
        started = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
        ++ran;
        return [&] { ++applied; };
    });
    runner.Post([&]() -> RequestRunner::Apply {
        ++ran;
        return [&] { ++applied; };
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
    runner.CancelAll(); // the first is running, the second waits
    release = true;
    // Busy reaching 0 means the running work has returned; the processEvents after it would
    // deliver any queued apply, and none may come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runner.Busy() == 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 1) << "the running work finishes, the waiting one never starts";
    EXPECT_EQ(applied, 0) << "no result of a cancelled request reaches the window";

    // Requests after the cancel are served as usual.
    runner.Post([&]() -> RequestRunner::Apply { return [&] { ++applied; }; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return applied == 1; }, 5000));
}

TEST(QtRequestRunner, GoingAwayWaitsForTheRunningWorkAndDropsTheRest) {
    std::atomic<int> ran{0};
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    int applied = 0;
    {
        QtRequestRunner runner;
        runner.Post([&]() -> RequestRunner::Apply {
            started = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            // The extra 30 ms after release makes the destructor actually have to wait for this
            // work.
            std::this_thread::sleep_for(30ms);
            ++ran;
            return [&] { ++applied; };
        });
        for (int i = 0; i < 3; ++i)
            runner.Post([&]() -> RequestRunner::Apply {
                ++ran;
                return [&] { ++applied; };
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
        // Busy counts the running request and the waiting ones together.
        EXPECT_EQ(runner.Busy(), 4u) << "one runs, three wait";
        release = true;
    }
    // The destructor returned only after the running work finished; the three waiting ones never
    // started.
    EXPECT_EQ(ran.load(), 1) << "the running work was waited for";
    // Events processed after the runner is gone deliver no apply.
    QCoreApplication::processEvents();
    EXPECT_EQ(applied, 0);
}

} // namespace
} // namespace hvx
