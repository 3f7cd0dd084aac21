#pragma once

#include <string>

namespace hvx {

// Why a server did not start or stop, as a kind with what the user needs to act on it.
// `code` is the number the window's texts are keyed on: 1 for a taken port, else the
// error code of the failed step (2 and 3 a missing file, 5 access denied).
struct ServerFailure {
    enum class Kind {
        None,
        PortTaken,      // `port` is held by another program (`owner`, when it can be seen)
        ProgramMissing, // the server's program `path` is not in the install directory
        NoRights,       // this user may not do it (`port` below 1024, or the program file)
        ConfigBroken,   // the server refused its configuration: `detail` is its own line
        EndedAtStart,   // it ended right after its launch: `detail` is its own words
        StopRefused,    // it would not stop: `detail` says why
        Other,          // any other error code
    };

    ServerFailure() = default;
    ServerFailure(Kind kind, unsigned code, int port) : kind(kind), code(code), port(port) {}

    Kind kind = Kind::None;
    unsigned code = 0;
    int port = 0;
    std::string owner;  // PortTaken: "nginx (pid 812)"
    std::string path;   // ProgramMissing: the program file looked for
    std::string detail; // ConfigBroken, EndedAtStart, StopRefused

    explicit operator bool() const { return kind != Kind::None; }
};

} // namespace hvx
