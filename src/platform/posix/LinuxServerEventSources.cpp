/*
 * These are the Linux event sources for servers. Each owns one descriptor that a caller waits on
 * for readability and then drains with Take. A process's end is watched through a pidfd and a
 * single file through inotify on its parent folder. A folder is watched through one inotify
 * descriptor holding a root watch plus one watch per subfolder. Readiness notes arrive on an
 * abstract-name datagram socket that keeps only messages whose kernel-reported sender pid equals
 * the one set by AcceptSender. Every factory returns null when any setup step fails.
 */
#include "platform/posix/LinuxServerEventSources.h"

#include "platform/posix/UniqueFd.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <string_view>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace hvx {

namespace {

// Readable once the process has ended. Reading it gives nothing: the event is said once.
class PidfdSource : public ServerEventSource {
public:
    explicit PidfdSource(int fd) : m_fd(fd) {}
    int Fd() const override { return m_fd.Get(); }
    // Gives ProcessEnded on the first call only and nothing after. The pidfd stays readable once
    // the process has exited, so each later wake-up yields an empty list.
    std::vector<ServerEvent> Take() override {
        if (m_said)
            return {};
        m_said = true;
        return {{ServerEvent::Kind::ProcessEnded}};
    }

private:
    UniqueFd m_fd;
    bool m_said = false;
};

// Reads every event waiting on the (non-blocking) inotify descriptor `fd` and hands each
// to `each`.
template <typename Each> void ReadInotifyEvents(int fd, Each each) {
    // Room for 16 events that each carry the longest possible name. The alignment lets the buffer
    // be read as inotify_event records.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // 0, or -1 (EAGAIN on the non-blocking descriptor or any other error), ends the drain.
        if (got <= 0)
            return;
        // Each record is a fixed header followed by len bytes of padded name. The loop steps by
        // that total and stops once a whole header no longer fits.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            each(*event);
        }
    }
}

// The folder of one file: its name created or renamed in, removed or renamed away.
class FolderSource : public ServerEventSource {
public:
    FolderSource(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}
    int Fd() const override { return m_fd.Get(); }
    std::vector<ServerEvent> Take() override {
        std::vector<ServerEvent> events;
        ReadInotifyEvents(m_fd.Get(), [&](const inotify_event& event) {
            // Events without a name concern the folder itself and are skipped. The name is
            // null-padded, so the comparison stops at its first null.
            if (event.len == 0 || std::string_view(event.name) != m_name)
                return;
            // Apache writes its pid file under a temporary name and renames it: the
            // rename (or a plain create and close) is the moment it is in place.
            if (event.mask & (IN_MOVED_TO | IN_CLOSE_WRITE))
                events.push_back({ServerEvent::Kind::FileReady});
            else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                events.push_back({ServerEvent::Kind::FileRemoved});
        });
        return events;
    }

private:
    UniqueFd m_fd;
    // The file's last path component only, compared with the names in the events.
    std::string m_name;
};

// One inotify descriptor for a folder (its entries coming and going) and for some of its
// subfolders (theirs). Only names matter here; what they mean is the reader's to decide.
class FolderEntriesSource : public ServerEventSources::FolderWatchSource {
public:
    // IN_ONLYDIR makes inotify_add_watch fail on anything that is not a folder once links are
    // followed, so a plain file named as a subfolder is never watched.
    static constexpr std::uint32_t kEntryEvents =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

    FolderEntriesSource(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    int Fd() const override { return m_fd.Get(); }

    // Watches the folder itself, including its own deletion or move. False when the path cannot be
    // watched, for example when it is missing or not a folder.
    bool WatchRoot() {
        m_root = ::inotify_add_watch(m_fd.Get(), m_path.c_str(),
                                     kEntryEvents | IN_DELETE_SELF | IN_MOVE_SELF);
        return m_root >= 0;
    }

    // Links are followed: a site linked in from elsewhere is watched in its own folder.
    void WatchSubfolders(const std::vector<std::string>& names) override {
        // Every earlier subfolder watch is removed first, so the new list replaces the old one
        // rather than adding to it. The root's descriptor is spared, because inotify hands back
        // the same descriptor when a name resolves to the root itself, and removing it would end
        // the root watch.
        for (const auto& [wd, name] : m_subfolders) {
            if (wd != m_root)
                ::inotify_rm_watch(m_fd.Get(), wd);
        }
        m_subfolders.clear();
        for (const std::string& name : names) {
            // Only plain names directly inside the folder are watched; empty names and anything
            // containing a slash are skipped.
            if (name.empty() || name.find('/') != std::string::npos)
                continue;
            const int wd =
                ::inotify_add_watch(m_fd.Get(), (m_path + "/" + name).c_str(), kEntryEvents);
            // A watch that fails is dropped without an error. Two names resolving to the same
            // folder share one descriptor, and the later name wins in the map.
            if (wd >= 0 && wd != m_root)
                m_subfolders[wd] = name;
        }
    }

    std::vector<ServerEvent> Take() override {
        std::vector<ServerEvent> events;
        ReadInotifyEvents(m_fd.Get(), [&](const inotify_event& event) {
            // An overflowed queue means events were lost. It is reported as a FileReady with no
            // name.
            if (event.mask & IN_Q_OVERFLOW) {
                events.push_back({ServerEvent::Kind::FileReady});
                return;
            }
            // The root itself was deleted or moved away, reported as a FileRemoved with no name.
            if (event.wd == m_root && (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF))) {
                events.push_back({ServerEvent::Kind::FileRemoved});
                return;
            }
            if (event.len == 0)
                return;
            // Names under the root stand alone, while names in a subfolder get its name in front.
            // For example, 'index' created in watched subfolder 'site1' is reported as
            // 'site1/index'.
            std::string name(event.name);
            if (event.wd != m_root) {
                const auto sub = m_subfolders.find(event.wd);
                if (sub == m_subfolders.end())
                    return; // a subfolder no longer watched
                name = sub->second + "/" + name;
            }
            // Other masks, such as IN_IGNORED, produce no event.
            if (event.mask & (IN_CREATE | IN_MOVED_TO))
                events.push_back({ServerEvent::Kind::FileReady, std::move(name)});
            else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                events.push_back({ServerEvent::Kind::FileRemoved, std::move(name)});
        });
        return events;
    }

private:
    UniqueFd m_fd;
    std::string m_path;
    int m_root = -1;
    // Maps a watch descriptor to its subfolder's name; every WatchSubfolders call rebuilds it.
    std::map<int, std::string> m_subfolders;
};

// Reads newline-separated KEY=VALUE notes from the datagram socket and turns READY, STOPPING and
// STATUS into events, for one accepted sender only.
class NotifySocketSource : public ServerEventSources::NotifySource {
public:
    explicit NotifySocketSource(int fd) : m_fd(fd) {}
    int Fd() const override { return m_fd.Get(); }
    // Until a positive pid is set here, every message is read and thrown away.
    void AcceptSender(int processId) override { m_sender = processId; }
    std::vector<ServerEvent> Take() override {
        std::vector<ServerEvent> events;
        for (;;) {
            char data[4096];
            // Room for one credentials control message, which SO_PASSCRED makes the kernel attach
            // to each datagram.
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
            // One byte of the buffer is held back. A datagram longer than the rest is cut off and
            // its tail lost.
            iovec io{data, sizeof data - 1};
            msghdr message{};
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            // Non-blocking, so the loop drains every queued datagram and stops at EAGAIN or any
            // other error.
            const ssize_t got = ::recvmsg(m_fd.Get(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
            if (got < 0)
                break;
            // The kernel states who sent it: only the server we launched is heard, never
            // another process that found the socket's name.
            int sender = 0;
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                    ucred cred{};
                    std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                    sender = cred.pid;
                }
            }
            // A message from any other pid, or one without credentials (sender 0), is dropped, and
            // reading goes on with the next datagram.
            if (m_sender <= 0 || sender != m_sender)
                continue;
            std::string_view text(data, std::size_t(got));
            // Splits the datagram at newlines; the last line need not end with one. Unknown lines
            // are ignored. A line 'STATUS=Serving' gives a Status event carrying 'Serving'.
            while (!text.empty()) {
                const std::size_t end = text.find('\n');
                const std::string_view line = text.substr(0, end);
                text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
                if (line == "READY=1")
                    events.push_back({ServerEvent::Kind::Ready});
                else if (line == "STOPPING=1")
                    events.push_back({ServerEvent::Kind::Stopping});
                else if (line.substr(0, 7) == "STATUS=")
                    events.push_back({ServerEvent::Kind::Status, std::string(line.substr(7))});
            }
        }
        return events;
    }

private:
    UniqueFd m_fd;
    int m_sender = 0;
};

} // namespace

// Called through syscall directly. It fails, giving null, when the pid does not exist or the
// kernel refuses.
std::unique_ptr<ServerEventSource> LinuxServerEventSources::WatchProcess(int processId) {
    const long fd = ::syscall(SYS_pidfd_open, processId, 0);
    if (fd < 0)
        return nullptr;
    ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    return std::make_unique<PidfdSource>(int(fd));
}

// The parent folder is watched rather than the file, so a file that does not exist yet, or that is
// replaced by a rename, is still seen. A bare name with no folder part, or a path ending in a
// slash, gives null.
std::unique_ptr<ServerEventSource> LinuxServerEventSources::WatchFile(const std::string& path) {
    const std::filesystem::path file(path);
    if (!file.has_filename() || !file.has_parent_path())
        return nullptr;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // The source is made before the watch is added, so it already holds the descriptor when the
    // watch fails.
    auto source = std::make_unique<FolderSource>(fd, file.filename().string());
    if (::inotify_add_watch(fd, file.parent_path().c_str(),
                            IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM) < 0)
        return nullptr;
    return source;
}

std::unique_ptr<ServerEventSources::FolderWatchSource>
LinuxServerEventSources::WatchFolder(const std::string& path) {
    if (path.empty())
        return nullptr;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Trailing slashes are trimmed, keeping a lone '/', so joined subfolder paths get a single
    // separator: '/srv/sites/' becomes '/srv/sites'.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    auto source = std::make_unique<FolderEntriesSource>(fd, folder);
    if (!source->WatchRoot())
        return nullptr;
    return source;
}

std::unique_ptr<ServerEventSources::NotifySource>
LinuxServerEventSources::OpenNotifySocket(std::string& address) {
    address.clear();
    // Datagram, non-blocking and close-on-exec. The address handed back starts with '@' to mark
    // the abstract namespace.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    auto source = std::make_unique<NotifySocketSource>(fd);
    const int on = 1;
    // Without SO_PASSCRED no credentials arrive and the sender check would refuse every message,
    // so a failure here fails the whole socket.
    if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
        return nullptr;
    // An abstract name: nothing in the file system to clean up, and reachable by a server
    // that dropped to another account. A name nobody can guess; the sender check above
    // keeps out whoever finds it anyway.
    std::random_device random;
    // Up to five random names are tried. Only a clash (EADDRINUSE) leads to another try; any other
    // bind error gives up.
    for (int attempt = 0; attempt < 5; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "halvex-notify-%d-%08x%08x", int(::getpid()), random(),
                      random());
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        const std::size_t length = std::strlen(name);
        // sun_path[0] stays the null byte left by zero-initialising, which places the name in the
        // abstract namespace. The address length counts that byte and the name but no terminating
        // null.
        std::memcpy(where.sun_path + 1, name, length);
        const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&where), size) == 0) {
            address = std::string("@") + name;
            return source;
        }
        if (errno != EADDRINUSE)
            break;
    }
    return nullptr;
}

} // namespace hvx
