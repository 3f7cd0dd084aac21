#pragma once

#include "core/updater/WorkerLauncher.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace hvx {

// WorkerLauncher on std::thread. At destruction it waits up to `joinTimeout` for the task;
// a task that is still blocked then is left to end with the process.
class ThreadWorkerLauncher : public WorkerLauncher {
public:
    explicit ThreadWorkerLauncher(std::chrono::milliseconds joinTimeout = std::chrono::seconds(5));
    ~ThreadWorkerLauncher() override;
    ThreadWorkerLauncher(const ThreadWorkerLauncher&) = delete;
    ThreadWorkerLauncher& operator=(const ThreadWorkerLauncher&) = delete;

    bool Start(std::function<void()> task) override;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    std::chrono::milliseconds m_joinTimeout;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace hvx
