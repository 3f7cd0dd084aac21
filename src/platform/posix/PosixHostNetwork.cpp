/*
 * Answers network questions about this host: whether a TCP port can be bound, which process
 * listens on it, and a local IPv4 address. ProbePort tests by binding a throwaway socket with the
 * server's options and maps the errno to a PortStatus. FindPortOwner reads Linux's /proc: first
 * the listening socket inodes for the port, then each process's open descriptors, matched against
 * those inodes.
 */
#include "platform/posix/PosixHostNetwork.h"

#include "platform/posix/UniqueFd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace hvx {

namespace {

// 0 when the bind works, else errno; EAFNOSUPPORT when the family is missing.
int TryBind(int family, const void* addr, socklen_t len, bool v6only) {
    // UniqueFd closes the socket on every return, so the probe frees the port again at once.
    UniqueFd s(socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.Get() < 0)
        return errno;
    int one = 1;
    // As the web server does: a port left in TIME_WAIT by an earlier run is free.
    setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // With v6only false the IPv6 socket also claims the IPv4 port (dual stack); with true it tests
    // one IPv6 address alone.
    if (family == AF_INET6) {
        int flag = v6only ? 1 : 0;
        setsockopt(s.Get(), IPPROTO_IPV6, IPV6_V6ONLY, &flag, sizeof flag);
    }
    if (bind(s.Get(), static_cast<const sockaddr*>(addr), len) != 0)
        return errno;
    return 0;
}

// EACCES or EPERM mean this user may not bind there, for example a port below 1024 without
// privilege. Every other failure, EADDRINUSE among them, reads as in use.
PortStatus FromErrno(int err) {
    if (err == 0)
        return PortStatus::Free;
    if (err == EACCES || err == EPERM)
        return PortStatus::Denied;
    return PortStatus::InUse;
}

// Listening sockets on the port: their inodes, from /proc/net/tcp and tcp6.
std::set<unsigned long> ListeningInodes(int port) {
    std::set<unsigned long> inodes;
    // Both files share one layout: the local address is a hex IP, a colon and a hex port, such as
    // ":1F90" for port 8080.
    for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line); // heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retr, uid, timeout;
            unsigned long inode = 0;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >>
                timeout >> inode;
            // State 0A is TCP's listening state, so connected sockets on the port are ignored;
            // lines that fail to parse are skipped too.
            if (!fields || state != "0A")
                continue;
            const auto colon = local.rfind(':');
            if (colon == std::string::npos)
                continue;
            if (std::strtol(local.c_str() + colon + 1, nullptr, 16) == port && inode != 0)
                inodes.insert(inode);
        }
    }
    return inodes;
}

} // namespace

PosixHostNetwork::PosixHostNetwork(std::string listenAddress)
    : m_listenAddress(std::move(listenAddress)) {}

PortStatus PosixHostNetwork::ProbePort(int port) {
    if (port <= 0 || port > 65535)
        return PortStatus::Invalid;
    const auto nport = htons(static_cast<uint16_t>(port));
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = nport;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = nport;
    // A configured address must be an IPv4 or IPv6 literal; a host name returns Invalid.
    if (!m_listenAddress.empty()) {
        if (inet_pton(AF_INET, m_listenAddress.c_str(), &v4.sin_addr) == 1)
            return FromErrno(TryBind(AF_INET, &v4, sizeof v4, false));
        if (inet_pton(AF_INET6, m_listenAddress.c_str(), &v6.sin6_addr) == 1)
            return FromErrno(TryBind(AF_INET6, &v6, sizeof v6, true));
        return PortStatus::Invalid;
    }
    // Every address: the dual-stack socket the server would open covers both families;
    // without IPv6 the IPv4 wildcard decides.
    v6.sin6_addr = in6addr_any;
    const int err6 = TryBind(AF_INET6, &v6, sizeof v6, false);
    // Errors that only mean "no IPv6 here" fall through to IPv4, and any other failure decides. A
    // free IPv6 wildcard still goes on to the IPv4 test, so Free needs both.
    if (err6 != EAFNOSUPPORT && err6 != EADDRNOTAVAIL) {
        if (err6 != 0)
            return FromErrno(err6);
    }
    v4.sin_addr.s_addr = htonl(INADDR_ANY);
    return FromErrno(TryBind(AF_INET, &v4, sizeof v4, false));
}

PortOwner PosixHostNetwork::FindPortOwner(int port) {
    PortOwner owner;
    if (port <= 0 || port > 65535)
        return owner;
    // With no listening inode for the port, the /proc scan is skipped and an empty owner returns.
    const auto inodes = ListeningInodes(port);
    if (inodes.empty())
        return owner;
    DIR* proc = opendir("/proc");
    if (!proc)
        return owner;
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        const std::string fdDir = "/proc/" + std::string(e->d_name) + "/fd";
        DIR* fds = opendir(fdDir.c_str());
        // A process whose descriptors cannot be listed, such as another user's without privilege,
        // is skipped, so the owner may stay unfound.
        if (!fds)
            continue;
        bool found = false;
        while (dirent* f = readdir(fds)) {
            if (f->d_name[0] == '.')
                continue;
            char target[128];
            const std::string link = fdDir + "/" + f->d_name;
            // One byte is kept free for the terminator; a socket's link reads like
            // "socket:[12345]".
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n <= 0)
                continue;
            target[n] = '\0';
            unsigned long inode = 0;
            if (std::sscanf(target, "socket:[%lu]", &inode) == 1 && inodes.count(inode)) {
                found = true;
                break;
            }
        }
        closedir(fds);
        // The first process holding a matching socket wins. Its name comes from comm, and getline
        // drops the trailing newline.
        if (found) {
            owner.processId = static_cast<int>(pid);
            std::ifstream comm("/proc/" + std::string(e->d_name) + "/comm");
            std::getline(comm, owner.name);
            break;
        }
    }
    closedir(proc);
    return owner;
}

std::string PosixHostNetwork::GetLocalIpAddress() {
    char name[256] = {};
    // "0" is returned for every failure, never an empty string.
    if (gethostname(name, 255) != 0)
        return "0";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // Only IPv4 is asked for, and the first address the host name resolves to is taken.
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || result == nullptr)
        return "0";
    char text[INET_ADDRSTRLEN] = {};
    const auto* addr = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text);
    freeaddrinfo(result);
    return text[0] ? std::string(text) : std::string("0");
}

} // namespace hvx
