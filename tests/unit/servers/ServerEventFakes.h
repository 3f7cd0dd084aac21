#pragma once

// The servers' kernel events in memory: event sources whose readings a test writes, and an
// event loop that a test turns by hand. A server object over them behaves as over the real
// sources on a real loop, but every event comes exactly when the test says.
#include "core/common/FdWatchHost.h"
#include "core/servers/ServerEventSources.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hvx::test {

// Descriptors are only numbers here: Fire runs the callback watching one.
class ManualFdWatchHost : public FdWatchHost {
public:
    int Watch(int fd, Callback onReadable) override {
        const int id = ++m_lastId;
        m_watches[id] = {fd, std::move(onReadable)};
        return id;
    }
    void Unwatch(int id) override { m_watches.erase(id); }

    // Runs what watches `fd` (the callback may unwatch itself); false when nothing does.
    bool Fire(int fd) {
        for (const auto& [id, watch] : m_watches) {
            if (watch.first == fd) {
                const Callback callback = watch.second; // it may go while it runs
                callback();
                return true;
            }
        }
        return false;
    }
    bool Watches(int fd) const {
        for (const auto& [id, watch] : m_watches)
            if (watch.first == fd)
                return true;
        return false;
    }

private:
    int m_lastId = 0;
    std::map<int, std::pair<int, Callback>> m_watches;
};

// Each source made is a queue of events and a descriptor number; the test pushes events and
// fires the descriptor on the host. Sources outlive nothing: the fake keeps only their
// queues, so a source the server dropped is simply no longer watched.
class ManualEventSources : public ServerEventSources {
public:
    explicit ManualEventSources(ManualFdWatchHost& host) : m_host(host) {}

    std::unique_ptr<ServerEventSource> WatchProcess(int processId) override {
        auto source = Make();
        processFd[processId] = source->Fd();
        return source;
    }
    std::unique_ptr<ServerEventSource> WatchFile(const std::string& path) override {
        auto source = Make();
        fileFd[path] = source->Fd();
        return source;
    }
    std::unique_ptr<NotifySource> OpenNotifySocket(std::string& address) override {
        auto source = Make();
        notifyFd = source->Fd();
        address = "@test-notify-" + std::to_string(notifyFd);
        return source;
    }

    // The server whose notes count (AcceptSender), as the last socket was told.
    int NotifySender() const {
        const auto it = m_queues.find(notifyFd);
        return it == m_queues.end() ? 0 : it->second->sender;
    }

    // The lines of one note of the server on the last socket ("READY=1", "STATUS=..."),
    // read as the platform reads them, then the loop's turn; false when nobody watches.
    bool Notify(const std::vector<std::string>& lines) {
        std::vector<ServerEvent> events;
        for (const std::string& line : lines) {
            if (line == "READY=1")
                events.push_back({ServerEvent::Kind::Ready});
            else if (line == "STOPPING=1")
                events.push_back({ServerEvent::Kind::Stopping});
            else if (line.rfind("STATUS=", 0) == 0)
                events.push_back({ServerEvent::Kind::Status, line.substr(7)});
        }
        return Deliver(notifyFd, std::move(events));
    }
    // The process `processId` has ended: its watch becomes readable.
    bool EndProcess(int processId) {
        const auto it = processFd.find(processId);
        return it != processFd.end() &&
               Deliver(it->second, {ServerEvent{ServerEvent::Kind::ProcessEnded}});
    }

    std::map<int, int> processFd;
    std::map<std::string, int> fileFd;
    int notifyFd = 0;

private:
    struct Queue {
        std::vector<ServerEvent> events;
        int sender = 0;
    };
    class Source : public NotifySource {
    public:
        Source(int fd, std::shared_ptr<Queue> queue) : m_fd(fd), m_queue(std::move(queue)) {}
        int Fd() const override { return m_fd; }
        std::vector<ServerEvent> Take() override { return std::exchange(m_queue->events, {}); }
        void AcceptSender(int processId) override { m_queue->sender = processId; }

    private:
        int m_fd;
        std::shared_ptr<Queue> m_queue;
    };

    std::unique_ptr<Source> Make() {
        const int fd = ++m_lastFd;
        auto queue = std::make_shared<Queue>();
        m_queues[fd] = queue;
        return std::make_unique<Source>(fd, queue);
    }
    bool Deliver(int fd, std::vector<ServerEvent> events) {
        const auto it = m_queues.find(fd);
        if (it == m_queues.end() || !m_host.Watches(fd))
            return false;
        for (ServerEvent& event : events)
            it->second->events.push_back(std::move(event));
        return m_host.Fire(fd);
    }

    ManualFdWatchHost& m_host;
    int m_lastFd = 1000;
    std::map<int, std::shared_ptr<Queue>> m_queues;
};

} // namespace hvx::test
