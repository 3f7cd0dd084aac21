#pragma once

#include "core/settings/SettingsPageModel.h"

#include <string>
#include <vector>

namespace hvx {

// The dynamic-DNS page: the seven keys of section "DDNS" of Halvex5.ini.
class DdnsSettingsModel : public SettingsPageModel {
public:
    struct Values {
        bool autoUpdate = false;
        std::string autoTime = "60"; // minutes, digits only
        std::string title;
        std::string userId;
        std::string userPass;
        std::string dnipUserId;
        std::string dnipUserPass;
    };

    explicit DdnsSettingsModel(std::string installDir);

    SettingsReport Load() override;
    SettingsReport Save() override;

    Values& Current() { return m_current; }
    const Values& Loaded() const { return m_loadedValues; }

    // What the interval edit keeps of typed or pasted text: its digits.
    static std::string DigitsOnly(const std::string& text);

private:
    std::string m_iniPath;
    Values m_current;
    Values m_loadedValues;
    std::vector<std::string> m_loadedRaw;
};

} // namespace hvx
