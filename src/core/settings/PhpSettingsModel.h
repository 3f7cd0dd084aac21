#pragma once

#include "core/settings/PhpIniRules.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsPageModel.h"

#include <array>
#include <string>

namespace hvx {

// The PHP page: nineteen settings of PHP.INI, read whole by the profile rules and written
// with one replacement of the file, the path settings between double quotes. A PHP.INI
// that cannot be read is not written (a missing one is not created).
class PhpSettingsModel : public SettingsPageModel {
public:
    explicit PhpSettingsModel(std::string installDir);

    SettingsReport Load() override;
    SettingsReport Save() override;

    // Values in the order of kPhpSettings.
    std::array<std::string, kPhpSettingCount>& Current() { return m_current; }
    const std::array<std::string, kPhpSettingCount>& Loaded() const { return m_loaded; }
    std::string& Value(std::string_view key);

    // The two preset lists: entry 0 changes nothing.
    void ApplyLimitPreset(int entry);
    void ApplySmtpPreset(int entry);

    const std::string& PhpIniPath() const { return m_phpIni; }

private:
    std::string m_phpIni;
    FileError m_loadError = FileError::None;
    std::array<std::string, kPhpSettingCount> m_current;
    std::array<std::string, kPhpSettingCount> m_loaded;
};

} // namespace hvx
