#pragma once

// Ports for the servers that tests start, chosen so that tests running side by side never
// meet on one. Header-only; Linux.
//
//   const int port = hvx::test::ReserveFreePort();   // 0 when none was found
//
// A port the kernel hands out for bind(0) lies in its range for outgoing connections, so
// any HTTP request of a test running beside may take it as its local port before the
// server binds it, and two tests may be handed the same one. A reserved port lies outside
// that range, nothing uses it right now, and no other process holds it: each reservation
// is a lock on /tmp/halvex-test-ports/PORT, held until this process ends (a crashed test
// leaves no stale reservation).

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace hvx::test {

// The kernel's range for the local ports of outgoing connections.
inline std::pair<int, int> EphemeralPortRange() {
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    int high = 0;
    if (!(in >> low >> high) || low <= 0 || high < low)
        return {32768, 60999};
    return {low, high};
}

// Nobody listens on, or is connected from, `port` (IPv4 or IPv6) right now.
inline bool PortUnused(int port) {
    auto tryBind = [port](int family) {
        const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return family == AF_INET6; // no IPv6 here: only IPv4 decides
        bool ok = false;
        if (family == AF_INET) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_ANY);
            ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        } else {
            int v6only = 1;
            setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(static_cast<uint16_t>(port));
            a.sin6_addr = in6addr_any;
            ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ||
                 errno == EADDRNOTAVAIL; // IPv6 switched off: only IPv4 decides
        }
        close(fd);
        return ok;
    };
    return tryBind(AF_INET) && tryBind(AF_INET6);
}

// Takes the machine-wide reservation of `port` for this process; false when another
// process holds it. Where the lock folder cannot be used, the port counts as reserved.
inline bool LockPort(int port) {
    static std::mutex mutex;
    static std::vector<int> held; // open until the process ends, and the locks with them
    const std::string dir = "/tmp/halvex-test-ports";
    mkdir(dir.c_str(), 01777);
    chmod(dir.c_str(), 01777); // tests run as another user reserve ports there too
    const std::string path = dir + "/" + std::to_string(port);
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0444);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    held.push_back(fd);
    return true;
}

// A free port outside the kernel's outgoing range, reserved for this process; 0 when
// none was found.
inline int ReserveFreePort() {
    const auto [low, high] = EphemeralPortRange();
    // Candidates: 10000 to 65535 without the outgoing range.
    const int below = low > 10000 ? low - 10000 : 0;
    const int above = high < 65535 ? 65535 - high : 0;
    if (below + above == 0)
        return 0;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(0, below + above - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int n = pick(random);
        const int port = n < below ? 10000 + n : high + 1 + (n - below);
        if (PortUnused(port) && LockPort(port))
            return port;
    }
    return 0;
}

} // namespace hvx::test
