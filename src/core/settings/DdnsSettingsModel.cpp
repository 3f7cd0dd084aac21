/*
 * Backs the dynamic DNS page, which holds one on/off flag and six text keys in the program's INI
 * file. Load reads the seven keys in kKeys order, turning the first into a boolean and copying the
 * rest through Texts; Save builds one ProfileEdit per key and writes them together. Load must
 * precede Save, since Save indexes m_loadedRaw.
 */
#include "core/settings/DdnsSettingsModel.h"

#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/settings/ProfileEdits.h"

#include <array>

namespace hvx {

namespace {

// Read and written in this order.
constexpr std::array<ini::IniKey, 7> kKeys{
    ini::kKeyDdnsAutoUpdate, ini::kKeyDdnsAutoTime, ini::kKeyDdnsTitle, ini::kKeyDdnsUserId,
    ini::kKeyDdnsUserPs,     ini::kKeyDnipUserId,   ini::kKeyDnipUserPs};

// Pointers to the six text fields in the order of kKeys[1] to kKeys[6], so field i pairs with key
// i + 1 and raw value i + 1.
std::array<std::string*, 6> Texts(DdnsSettingsModel::Values& v) {
    return {&v.autoTime, &v.title, &v.userId, &v.userPass, &v.dnipUserId, &v.dnipUserPass};
}

} // namespace

DdnsSettingsModel::DdnsSettingsModel(std::string installDir) : m_iniPath(IniPath(installDir)) {}

// Keeps only ASCII digits: "1a2 " gives "12"; text without digits gives an empty string.
std::string DdnsSettingsModel::DigitsOnly(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            out += c;
    }
    return out;
}

SettingsReport DdnsSettingsModel::Load() {
    SettingsReport report;
    m_loadedRaw = ReadProfileKeys(m_iniPath, kKeys, report);
    m_loadedValues.autoUpdate = IsProfileFlagOn(m_loadedRaw[0]);
    auto texts = Texts(m_loadedValues);
    for (std::size_t i = 0; i < texts.size(); ++i)
        *texts[i] = m_loadedRaw[i + 1];
    m_current = m_loadedValues;
    return report;
}

SettingsReport DdnsSettingsModel::Save() {
    SettingsReport report;
    std::vector<ProfileEdit> edits;
    // The flag is always written in its normal "Y"/"N" form, but counts as the user's change only
    // when the boolean really changed; otherwise current stays the stored text.
    ProfileEdit flag{kKeys[0].section,
                     kKeys[0].name,
                     m_loadedRaw[0],
                     m_loadedRaw[0],
                     m_current.autoUpdate ? "Y" : "N",
                     false};
    if (m_current.autoUpdate != m_loadedValues.autoUpdate)
        flag.current = *flag.written;
    edits.push_back(std::move(flag));
    auto now = Texts(m_current);
    // Text fields carry no written override, so they are stored as the page holds them.
    for (std::size_t i = 0; i < now.size(); ++i)
        edits.push_back({kKeys[i + 1].section, kKeys[i + 1].name, m_loadedRaw[i + 1], *now[i],
                         std::nullopt, false});
    std::string reason;
    if (const FileError e = SaveProfileEdits(m_iniPath, edits, true, &reason); e != FileError::None)
        report.problems.push_back(FileProblem(m_iniPath, e, reason));
    return report;
}

} // namespace hvx
