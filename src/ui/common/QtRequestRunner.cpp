/*
 * Runs posted work on one worker thread in FIFO order and sends each result's Apply back to this
 * object's thread through a queued call. Every item is stamped with a generation number. CancelAll
 * clears the queue and raises the generation, so Applies from work already running or already
 * queued are dropped when they arrive.
 */
#include "ui/common/QtRequestRunner.h"

#include <QMetaObject>

namespace hvx {

QtRequestRunner::QtRequestRunner(QObject* parent) : QObject(parent) {
    // m_worker is the last member declared, so the mutex, queue and flags already exist when the
    // thread starts.
    m_worker = std::thread([this] { Run(); });
}

QtRequestRunner::~QtRequestRunner() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        // Work that has not started is dropped, so join waits only for the item that is running.
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void QtRequestRunner::Post(Work work) {
    if (!work)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        // The item records the generation at the time it was posted.
        m_queue.push_back(Item{std::move(work), m_generation});
    }
    m_wake.notify_one();
}

void QtRequestRunner::CancelAll() {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    ++m_generation;
}

std::size_t QtRequestRunner::Busy() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size() + m_running;
}

void QtRequestRunner::Run() {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            item = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = 1;
        }
        // The work runs outside the lock, so Post, CancelAll and Busy do not block while it runs.
        Apply apply = item.work();
        item.work = nullptr; // what the work captured goes away on this thread
        {
            std::lock_guard lock(m_mutex);
            m_running = 0;
            if (m_stop)
                return;
        }
        // Queued to this object's thread; if the runner is gone by then, Qt drops the call.
        QMetaObject::invokeMethod(
            this,
            [this, apply = std::move(apply), generation = item.generation] {
                bool current = false;
                {
                    std::lock_guard lock(m_mutex);
                    // Work posted at generation 0 followed by a CancelAll (generation now 1) fails
                    // this test, so its Apply is skipped.
                    current = generation == m_generation;
                }
                if (current && apply)
                    apply();
            },
            Qt::QueuedConnection);
    }
}

} // namespace hvx
