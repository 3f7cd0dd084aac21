#pragma once

#include "platform/posix/UniqueFd.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace hvx {

// One connected, non-blocking stream socket: reads what has arrived, and writes through a
// buffer that keeps what the peer has not taken yet. The caller watches Fd() for reading,
// and for writing while Pending() is not 0.
class UnixStreamConnection {
public:
    enum class Read {
        Data,    // bytes were appended
        Nothing, // nothing more has arrived yet
        Closed,  // the peer closed its end (or the connection broke)
    };

    explicit UnixStreamConnection(UniqueFd fd);

    int Fd() const { return m_fd.Get(); }
    bool IsOpen() const { return m_fd.Valid(); }
    // Appends at most `max` bytes that have arrived to `into`.
    Read ReadSome(std::string& into, std::size_t max);
    // Queues `bytes` and sends what the peer takes now; false when the connection broke.
    bool Write(std::string_view bytes);
    // Sends what is queued, as far as the peer takes it; false when the connection broke.
    bool Flush();
    // Bytes queued that the peer has not taken yet.
    std::size_t Pending() const { return m_out.size(); }
    void Close();

private:
    UniqueFd m_fd;
    std::string m_out;
};

} // namespace hvx
