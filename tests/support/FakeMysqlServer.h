#pragma once

// Another user's programs posing as this install's servers, for tests of what the monitor
// trusts. Header-only; the caller must be root to switch users.

#include "UnprivilegedRun.h"

#include <string>
#include <vector>

namespace hvx::test {

// A program posing as MariaDB on 127.0.0.1:PORT (python3 SCRIPT PORT LOG PLUGINS...): every
// connection gets a handshake, then a request to authenticate with one of PLUGINS, in turn
// ("mysql_clear_password" asks for the password in clear text; "dialog" asks for it as an
// answer; "sha256_password" would have it encrypted with a key of the server's choosing);
// what the client sends back is logged in hex, one line per connection, to LOG. Arguments
// after the plugins that start with "--" are ignored.
inline constexpr const char* kCleartextMysqlServer = R"PY(
import socket, struct, sys
port, log = int(sys.argv[1]), sys.argv[2]
plugins = [a for a in sys.argv[3:] if not a.startswith("--")] or ["mysql_clear_password"]
count = 0
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", port)); s.listen(8)
def packet(seq, body): return struct.pack("<I", len(body))[:3] + bytes([seq]) + body
def read(c):
    head = b""
    while len(head) < 4:
        d = c.recv(4 - len(head))
        if not d: return None, b""
        head += d
    n = head[0] | head[1] << 8 | head[2] << 16; body = b""
    while len(body) < n:
        d = c.recv(n - len(body))
        if not d: break
        body += d
    return head[3], body
salt = b"abcdefghijklmnopqrst"
caps = (0x000FA7FF | (1 << 19) | (1 << 15)) & ~(1 << 11)
hello = (bytes([10]) + b"5.5.5-10.11.0-MariaDB\0" + struct.pack("<I", 7) + salt[:8] + b"\0" +
         struct.pack("<H", caps & 0xFFFF) + bytes([33]) + struct.pack("<H", 2) +
         struct.pack("<H", caps >> 16) + bytes([21]) + b"\0" * 10 + salt[8:] + b"\0" +
         b"mysql_native_password\0")
while True:
    c, _ = s.accept(); c.settimeout(10)
    try:
        c.sendall(packet(0, hello))
        seq, _ = read(c)
        reply = b""
        if seq is not None:
            plugin = plugins[count % len(plugins)].encode(); count += 1
            c.sendall(packet(seq + 1, b"\xfe" + plugin + b"\0" + salt + b"\0"))
            seq, reply = read(c)
        with open(log, "a") as f: f.write("connection " + reply.hex() + "\n")
    except Exception as e:
        with open(log, "a") as f: f.write("connection error " + str(e) + "\n")
    c.close()
)PY";

// The command line that runs python3 with `args` as user nobody, under the name `name`
// (its argv[0], what the process list shows as its command).
inline std::vector<std::string> AsNobodyNamed(const std::string& name,
                                              const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/setpriv",
                                     "--reuid=" + std::to_string(kNobodyUid),
                                     "--regid=" + std::to_string(kNobodyGid),
                                     "--clear-groups",
                                     "/bin/bash",
                                     "-c",
                                     "exec -a \"$0\" /usr/bin/python3 \"$@\"",
                                     name};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// A hex dump of `text` as the fake server logs what it receives.
inline std::string Hex(const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

} // namespace hvx::test
