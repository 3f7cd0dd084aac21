#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

struct sigaction;

namespace hvx {

// Signals such as SIGTERM and SIGINT turned into bytes on a descriptor (the self-pipe
// trick): the handler only writes the signal's number into a socket pair; the program
// reads them on its event loop, where any work is safe. One object at a time; its
// destructor puts the previous handlers back.
class SignalPipe {
public:
    explicit SignalPipe(std::initializer_list<int> signalNumbers);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // False when the pipe could not be made (or another SignalPipe is active): the
    // signals keep their previous handling.
    bool IsActive() const { return m_active; }
    // The descriptor to watch for reading; -1 when not active.
    int ReadFd() const;
    // The number of the next signal received, read from the descriptor; 0 when none
    // could be read.
    int TakeSignal();

private:
    std::vector<int> m_signals;
    std::vector<std::unique_ptr<struct ::sigaction>> m_previous;
    bool m_active = false;
};

} // namespace hvx
