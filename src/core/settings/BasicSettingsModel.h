#pragma once

#include "core/settings/ProfileEdits.h"
#include "core/settings/SettingsPageModel.h"

#include <string>

namespace hvx {

class Autostart;

// The basic page: the monitor's start-up options and the admin page password (section
// "Halvex" of Halvex5.ini), and the login autostart entry, set or removed at every save.
class BasicSettingsModel : public SettingsPageModel {
public:
    struct Values {
        bool autoStartHalvex = false;
        bool autoStartApache = true;
        bool autoStartMysql = true;
        bool autoTray = false;
        std::string password;
    };

    // `autostartName` names the entry (string 104 of the current language).
    BasicSettingsModel(std::string installDir, Autostart& autostart, std::string autostartName);

    SettingsReport Load() override;
    SettingsReport Save() override;

    Values& Current() { return m_current; }
    const Values& Loaded() const { return m_loadedValues; }

private:
    std::string m_iniPath;
    Autostart& m_autostart;
    std::string m_autostartName;
    Values m_current;
    Values m_loadedValues;
    std::vector<std::string> m_loadedRaw; // the five values as stored, in key order
};

} // namespace hvx
