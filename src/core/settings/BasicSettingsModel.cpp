/*
 * Backs the basic settings page, which holds four on/off flags and a password kept in the
 * program's INI file, plus the login autostart entry. Load reads the five keys in kKeys order,
 * keeps the raw stored strings and turns the flags into booleans; Save builds one ProfileEdit per
 * key from those raw strings and the page's current values, writes them in one call, then sets or
 * removes the autostart entry. Load must run before Save, because Save indexes m_loadedRaw by key
 * position.
 */
#include "core/settings/BasicSettingsModel.h"

#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/settings/Autostart.h"

#include <array>

namespace hvx {

namespace {

// The order here fixes the meaning of every index into m_loadedRaw, now and changed: 0 to 3 are
// flags, 4 is the password.
constexpr std::array<ini::IniKey, 5> kKeys{ini::kKeyAutoTray, ini::kKeyAutoStartHalvex,
                                           ini::kKeyAutoStartApache, ini::kKeyAutoStartMysql,
                                           ini::kKeyPassword};

// The stored form of a flag; Load reads it back through IsProfileFlagOn.
const char* Flag(bool on) {
    return on ? "Y" : "N";
}

} // namespace

// The Autostart object is held by reference, so it must outlive the model.
BasicSettingsModel::BasicSettingsModel(std::string installDir, Autostart& autostart,
                                       std::string autostartName)
    : m_iniPath(IniPath(installDir)), m_autostart(autostart),
      m_autostartName(std::move(autostartName)) {}

SettingsReport BasicSettingsModel::Load() {
    SettingsReport report;
    // Raw values are kept as stored so that Save can hand SaveProfileEdits the exact loaded text
    // for comparison.
    m_loadedRaw = ReadProfileKeys(m_iniPath, kKeys, report);
    m_loadedValues.autoTray = IsProfileFlagOn(m_loadedRaw[0]);
    m_loadedValues.autoStartHalvex = IsProfileFlagOn(m_loadedRaw[1]);
    m_loadedValues.autoStartApache = IsProfileFlagOn(m_loadedRaw[2]);
    m_loadedValues.autoStartMysql = IsProfileFlagOn(m_loadedRaw[3]);
    m_loadedValues.password = m_loadedRaw[4];
    // The page edits m_current; m_loadedValues stays as read, so Save can tell which fields the
    // user changed.
    m_current = m_loadedValues;
    return report;
}

SettingsReport BasicSettingsModel::Save() {
    SettingsReport report;
    const std::array<std::string, 5> now{Flag(m_current.autoTray), Flag(m_current.autoStartHalvex),
                                         Flag(m_current.autoStartApache),
                                         Flag(m_current.autoStartMysql), m_current.password};
    // Compared as booleans, not as text: a stored "y" loaded as on and saved as on is no change.
    const std::array<bool, 5> changed{m_current.autoTray != m_loadedValues.autoTray,
                                      m_current.autoStartHalvex != m_loadedValues.autoStartHalvex,
                                      m_current.autoStartApache != m_loadedValues.autoStartApache,
                                      m_current.autoStartMysql != m_loadedValues.autoStartMysql,
                                      m_current.password != m_loadedValues.password};
    std::vector<ProfileEdit> edits;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        ProfileEdit e{kKeys[i].section, kKeys[i].name, m_loadedRaw[i], now[i], std::nullopt, false};
        // A flag that reads the same but is stored differently ("y") is written in its
        // normal form; only a real change by the user counts as the user's.
        if (!changed[i])
            e.current = e.loaded;
        e.written = now[i];
        edits.push_back(std::move(e));
    }
    std::string reason;
    // A write failure is reported but does not stop the autostart step below; both problems can
    // appear in one report.
    if (const FileError e = SaveProfileEdits(m_iniPath, edits, true, &reason); e != FileError::None)
        report.problems.push_back(FileProblem(m_iniPath, e, reason));
    // Applied at every save, changed or not, so the desktop entry follows the stored flag even if
    // it was altered outside the program.
    if (!m_autostart.SetAutoRun(m_autostartName, m_current.autoStartHalvex))
        report.problems.push_back("autostart entry \"" + m_autostartName + "\": cannot be written");
    return report;
}

} // namespace hvx
