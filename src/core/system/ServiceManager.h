#pragma once

#include <optional>
#include <string>

namespace hvx {

enum class ServiceControlResult { Done, AlreadyInState, Failed };

// The system's service manager (a user-level unit manager here). Services are named as
// the server objects name them; states and start types use the win:: codes.
class ServiceManager {
public:
    virtual ~ServiceManager() = default;

    // Opens the manager; false when none is available (then servers run as consoles only).
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;

    virtual bool Exists(const std::string& name) = 0;
    // Done, or AlreadyInState when it was already running.
    virtual ServiceControlResult Start(const std::string& name) = 0;
    // Done, or AlreadyInState when it was not active.
    virtual ServiceControlResult Stop(const std::string& name) = 0;
    // The current state (win::kService*); nullopt when it cannot be queried.
    virtual std::optional<unsigned> Query(const std::string& name) = 0;
    // The start type (win::kStart*); nullopt when the service is not installed.
    virtual std::optional<unsigned> StartType(const std::string& name) = 0;
};

} // namespace hvx
