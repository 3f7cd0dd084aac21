/*
 * Sends one HTTP/1.0 GET to a port on the loopback address with the given Host header, reads until
 * the server closes the connection, and splits what came back into a status and a body. The
 * timeout bounds each send and each receive through socket options. A failed socket, connect or
 * send, or a reply not starting with "HTTP/", gives status 0 and an empty body.
 */
#pragma once

// A minimal blocking HTTP/1.0 GET against 127.0.0.1 for the server tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace hvx::test {

struct HttpReply {
    int status = 0; // 0: no reply
    std::string body;
};

// `host` goes into the Host header (a name-based virtual host such as "shop.localhost").
inline HttpReply HttpGet(int port, const std::string& path, int timeoutMs = 5000,
                         const std::string& host = "127.0.0.1") {
    HttpReply reply;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return reply;
    // Milliseconds split into seconds and microseconds: 5000 gives {5, 0}, 1500 gives {1, 500000}.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return reply;
    }
    // HTTP/1.0 without keep-alive, so the server closes after its reply, which is what ends the
    // receive loop below.
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
    // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE in the test process; a
    // partial send counts as failure.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        close(fd);
        return reply;
    }
    std::string raw;
    char buf[4096];
    ssize_t n;
    // recv gives 0 when the peer closes and -1 on timeout or error; either ends the loop with
    // whatever arrived.
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0)
        raw.append(buf, static_cast<std::size_t>(n));
    close(fd);
    if (raw.rfind("HTTP/", 0) != 0)
        return reply;
    const auto space = raw.find(' ');
    // The number after the first space: "HTTP/1.0 200 OK" gives 200.
    reply.status = std::atoi(raw.c_str() + space + 1);
    const auto split = raw.find("\r\n\r\n");
    // Without the blank line that ends the headers the body stays empty.
    if (split != std::string::npos)
        reply.body = raw.substr(split + 4);
    return reply;
}

} // namespace hvx::test
