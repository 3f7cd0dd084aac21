// The signal pipe the monitor ends on: each signal it was given arrives as its number on
// the descriptor, in order; other signals keep their handling; only one pipe is active;
// its end puts the previous handlers back.
#include "platform/posix/SignalPipe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>

namespace hvx {
namespace {

volatile std::sig_atomic_t g_previousCalls = 0;
void PreviousHandler(int) {
    g_previousCalls = g_previousCalls + 1;
}

// True when the pipe's descriptor has something to read within a generous bound.
bool Readable(const SignalPipe& pipe) {
    pollfd p{pipe.ReadFd(), POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1 && (p.revents & POLLIN) != 0;
}

// Whether the previous handler of `signal` is `PreviousHandler` right now.
bool PreviousHandlerInstalled(int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler == PreviousHandler;
}

TEST(SignalPipe, SignalsArriveInOrderAndThePreviousHandlersComeBack) {
    std::signal(SIGUSR1, PreviousHandler);
    std::signal(SIGUSR2, PreviousHandler);
    g_previousCalls = 0;
    {
        SignalPipe pipe({SIGUSR1, SIGUSR2});
        ASSERT_TRUE(pipe.IsActive());
        EXPECT_FALSE(PreviousHandlerInstalled(SIGUSR1));

        // Only one pipe at a time: a second one stays inactive and changes nothing.
        SignalPipe second({SIGUSR1});
        EXPECT_FALSE(second.IsActive());
        EXPECT_EQ(second.ReadFd(), -1);
        EXPECT_EQ(second.TakeSignal(), 0);

        ASSERT_EQ(std::raise(SIGUSR2), 0);
        ASSERT_EQ(std::raise(SIGUSR1), 0);
        ASSERT_TRUE(Readable(pipe));
        EXPECT_EQ(pipe.TakeSignal(), SIGUSR2);
        EXPECT_EQ(pipe.TakeSignal(), SIGUSR1);
        EXPECT_EQ(pipe.TakeSignal(), 0); // nothing more: no wait
        EXPECT_EQ(g_previousCalls, 0);   // the pipe took them, not the old handler
    }
    EXPECT_TRUE(PreviousHandlerInstalled(SIGUSR1));
    EXPECT_TRUE(PreviousHandlerInstalled(SIGUSR2));
    ASSERT_EQ(std::raise(SIGUSR1), 0);
    EXPECT_EQ(g_previousCalls, 1);

    // The pipe's end freed its place: a new one is active again.
    SignalPipe again({SIGUSR1});
    EXPECT_TRUE(again.IsActive());
}

} // namespace
} // namespace hvx
