#pragma once

#include "platform/posix/UniqueFd.h"

#include <cstdint>
#include <string>

namespace hvx {

// A Unix stream socket listening at a path, for this user alone: the socket file has mode
// 0600 from the moment it appears at the path, and a connection of another user (but root)
// is closed unanswered. Non-blocking; the caller watches Fd() and calls Accept.
class UnixListeningSocket {
public:
    explicit UnixListeningSocket(std::string path);
    // Stops listening (Close).
    ~UnixListeningSocket();
    UnixListeningSocket(const UnixListeningSocket&) = delete;
    UnixListeningSocket& operator=(const UnixListeningSocket&) = delete;

    // Listens at the path, in place of any socket file there (a dead listener's); false
    // with the reason when it cannot (the path is too long, a folder is in the way).
    bool Listen(std::string& reason);
    bool IsListening() const { return m_fd.Valid(); }
    // The descriptor that becomes readable when a connection waits; -1 when not listening.
    int Fd() const { return m_fd.Get(); }
    // The next waiting connection of this user (non-blocking, close-on-exec); an invalid
    // descriptor when none waits.
    UniqueFd Accept();
    // True while the file at the path is still this socket (nobody removed or replaced it).
    bool FileIsOurs() const;
    // Stops listening and removes the socket file if it is still this socket's.
    void Close();

private:
    std::string m_path;
    UniqueFd m_fd;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

} // namespace hvx
