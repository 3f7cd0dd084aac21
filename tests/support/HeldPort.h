#pragma once

// A port of 127.0.0.1 held by this test process (bound and listening) for as long as the
// object lives, the way another program would hold a server's port. Header-only; Linux.
//
//   test::HeldPort held(port);
//   ASSERT_TRUE(held.Ok());

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hvx::test {

class HeldPort {
public:
    explicit HeldPort(int port) {
        // Close-on-exec: a program the test starts meanwhile must not hold the port too
        // (it would then be named as its holder).
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_fd, 1) != 0)
            Release();
    }
    ~HeldPort() { Release(); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    bool Ok() const { return m_fd >= 0; }
    // Lets go of the port before the object ends.
    void Release() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace hvx::test
