#pragma once

#include "core/monitor/RequestRunner.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace hvx {

// RequestRunner on one worker thread: work items run there one after another, and each
// Apply is queued to the thread that made the runner (the user-interface thread), so the
// Applies arrive in posting order and never overlap the window's own code.
//
// The destructor drops the work not yet started and waits for the running item; the
// transports bound every request (10 s to connect, 30 s in all), so the wait is bounded.
class QtRequestRunner : public QObject, public RequestRunner {
    Q_OBJECT
public:
    explicit QtRequestRunner(QObject* parent = nullptr);
    ~QtRequestRunner() override;
    QtRequestRunner(const QtRequestRunner&) = delete;
    QtRequestRunner& operator=(const QtRequestRunner&) = delete;

    void Post(Work work) override;
    void CancelAll() override;

    // Work items posted and not yet finished (running or waiting).
    std::size_t Busy() const;

private:
    struct Item {
        Work work;
        std::uint64_t generation;
    };
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    std::size_t m_running = 0;
    bool m_stop = false;
    // Raised by CancelAll; an Apply of an older generation is dropped.
    std::uint64_t m_generation = 0;
    std::thread m_worker;
};

} // namespace hvx
