#pragma once

#include <string>

namespace hvx {

// Keeps a second updater away from an install directory while one works on it. Held until
// the object goes; a process that dies lets it go with it.
class UpdaterLock {
public:
    enum class Outcome {
        Acquired,
        HeldByAnother, // another updater works on this install directory
        Failed,        // the lock cannot be taken at all (`reason` says why)
    };

    virtual ~UpdaterLock() = default;
    virtual Outcome TryAcquire(const std::string& installDir, std::string& reason) = 0;
};

} // namespace hvx
