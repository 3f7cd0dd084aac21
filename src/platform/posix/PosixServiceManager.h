#pragma once

#include "core/system/ServiceManager.h"

#include <string>

namespace hvx {

// Services as systemd user units ("systemctl --user"). Without a running user manager
// there is no service manager: Connect fails and servers run as console processes.
class PosixServiceManager : public ServiceManager {
public:
    bool Connect() override;
    void Disconnect() override {}
    bool Exists(const std::string& name) override;
    ServiceControlResult Start(const std::string& name) override;
    ServiceControlResult Stop(const std::string& name) override;
    std::optional<unsigned> Query(const std::string& name) override;
    std::optional<unsigned> StartType(const std::string& name) override;

    // Where this user's unit files live ($XDG_CONFIG_HOME/systemd/user).
    static std::string UserUnitDir();
    static std::string UnitFile(const std::string& name);
    static bool HasUserManager();

    // Writes, loads and enables a unit that runs `execStart` (already quoted for the
    // unit file). False with a reason when no unit can be added.
    static bool InstallUnit(const std::string& name, const std::string& description,
                            const std::string& execStart, const std::string& execStop,
                            const std::string& workingDir, std::string* error);
    // Stops, disables and removes the unit. False with a reason on failure.
    static bool RemoveUnit(const std::string& name, std::string* error);
    // A word quoted for a unit file's command line.
    static std::string QuoteForUnit(const std::string& word);
};

} // namespace hvx
