#pragma once

#include "core/updater/UpdaterLock.h"

namespace hvx {

// UpdaterLock on flock(2) of ".HVX_Update.lock" in the install directory: created owner-only
// and never through a link, so no other user can hold it.
class PosixUpdaterLock : public UpdaterLock {
public:
    static constexpr const char* kFileName = ".HVX_Update.lock";

    PosixUpdaterLock() = default;
    ~PosixUpdaterLock() override;
    PosixUpdaterLock(const PosixUpdaterLock&) = delete;
    PosixUpdaterLock& operator=(const PosixUpdaterLock&) = delete;

    Outcome TryAcquire(const std::string& installDir, std::string& reason) override;

private:
    int m_fd = -1;
};

} // namespace hvx
