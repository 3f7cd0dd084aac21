#pragma once

#include <string>
#include <vector>

namespace hvx {

// What the system told about a server of ours, the moment it happened.
struct ServerEvent {
    enum class Kind {
        ProcessEnded, // its main process has ended, in any way
        FileReady,    // the watched file was put in place (Apache's pid file)
        FileRemoved,  // the watched file was removed
        Ready,        // the server said it takes connections ("READY=1")
        Stopping,     // the server said it is going down ("STOPPING=1")
        Status,       // the server said what it is doing ("STATUS=..."): `text`
    };
    Kind kind;
    std::string text{};
};

// One kernel event source of the platform layer: a descriptor the event loop watches and
// the events waiting on it.
class ServerEventSource {
public:
    virtual ~ServerEventSource() = default;
    // The descriptor to watch for reading; it stays this object's.
    virtual int Fd() const = 0;
    // Reads everything waiting (never blocks) and returns what it means; nothing for
    // readings that concern no server of ours.
    virtual std::vector<ServerEvent> Take() = 0;
};

} // namespace hvx
