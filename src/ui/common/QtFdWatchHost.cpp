#include "ui/common/QtFdWatchHost.h"

namespace hvx {

QtFdWatchHost::QtFdWatchHost(QObject* parent) : QObject(parent) {}

QtFdWatchHost::~QtFdWatchHost() = default;

int QtFdWatchHost::Watch(int fd, Callback onReadable) {
    if (fd < 0)
        return 0;
    // Owned by this host (Qt parent); removed by Unwatch.
    auto* notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, notifier,
            [callback = std::move(onReadable)] { callback(); });
    const int id = m_nextId++;
    m_notifiers[id] = notifier;
    return id;
}

// The notifier may be the one whose signal runs now: it is switched off at once and
// deleted by the loop afterwards.
void QtFdWatchHost::Unwatch(int id) {
    const auto it = m_notifiers.find(id);
    if (it == m_notifiers.end())
        return;
    if (QSocketNotifier* notifier = it->second) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_notifiers.erase(it);
}

} // namespace hvx
