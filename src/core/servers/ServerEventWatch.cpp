/*
 * Keeps up to three kernel event sources for one server, one per Slot, each registered with the
 * FdWatchHost. Each Watch call and OpenNotifySocket first drops its slot's old source, then arms
 * the new one through Arm. When the host reports a descriptor readable, OnReadable takes that
 * source's events and hands each to the handler. The destructor clears all three slots, so no
 * registered callback outlives the slot it points into.
 */
#include "core/servers/ServerEventWatch.h"

#include <utility>
#include <vector>

namespace hvx {

ServerEventWatch::ServerEventWatch(ServerEventSources* sources, FdWatchHost* host, Handler handler)
    : m_sources(sources), m_host(host), m_handler(std::move(handler)) {}

ServerEventWatch::~ServerEventWatch() {
    Clear();
}

// The callback holds this object and the slot by reference. The slot is filled only once the host
// accepts the descriptor; a returned id of 0 leaves the slot empty and frees the new source.
bool ServerEventWatch::Arm(Slot& slot, std::unique_ptr<ServerEventSource> source) {
    Drop(slot);
    if (!source || !m_host)
        return false;
    const int id = m_host->Watch(source->Fd(), [this, &slot] { OnReadable(slot); });
    if (id == 0)
        return false;
    slot.source = std::move(source);
    slot.watchId = id;
    return true;
}

void ServerEventWatch::Drop(Slot& slot) {
    if (slot.watchId != 0 && m_host)
        m_host->Unwatch(slot.watchId);
    slot.watchId = 0;
    slot.notify = nullptr;
    slot.source.reset();
}

// The events are taken before any is handled: a handler may drop this very source (the
// process has ended), after which nothing of it is touched.
void ServerEventWatch::OnReadable(Slot& slot) {
    if (!slot.source)
        return;
    const std::vector<ServerEvent> events = slot.source->Take();
    for (const ServerEvent& event : events) {
        if (m_handler)
            m_handler(event);
    }
}

bool ServerEventWatch::WatchProcess(int processId) {
    // A non-positive id cannot name a process, so the old watch is dropped and the slot stays
    // empty, as WatchesProcess then reports.
    if (!Available() || processId <= 0) {
        Drop(m_process);
        return false;
    }
    return Arm(m_process, m_sources->WatchProcess(processId));
}

bool ServerEventWatch::WatchFile(const std::string& path) {
    if (!Available() || path.empty()) {
        Drop(m_file);
        return false;
    }
    return Arm(m_file, m_sources->WatchFile(path));
}

std::string ServerEventWatch::OpenNotifySocket() {
    Drop(m_notify);
    if (!Available())
        return {};
    std::string address;
    std::unique_ptr<ServerEventSources::NotifySource> source = m_sources->OpenNotifySocket(address);
    // The raw pointer is taken before the move so AcceptNotifySender can reach the socket's own
    // method; Drop clears it together with the source.
    ServerEventSources::NotifySource* notify = source.get();
    if (!Arm(m_notify, std::move(source)))
        return {};
    m_notify.notify = notify;
    return address;
}

void ServerEventWatch::AcceptNotifySender(int processId) {
    if (m_notify.notify)
        m_notify.notify->AcceptSender(processId);
}

void ServerEventWatch::Clear() {
    Drop(m_process);
    Drop(m_file);
    Drop(m_notify);
}

} // namespace hvx
