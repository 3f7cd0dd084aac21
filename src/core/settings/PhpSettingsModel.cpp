#include "core/settings/PhpSettingsModel.h"

#include "core/config/InstallLayout.h"
#include "core/settings/ProfileEdits.h"

namespace hvx {

PhpSettingsModel::PhpSettingsModel(std::string installDir)
    : m_phpIni(FormatPath(fmt::kPhpIni, installDir)) {}

std::string& PhpSettingsModel::Value(std::string_view key) {
    const std::size_t i = PhpSettingIndex(key);
    return m_current[i < kPhpSettingCount ? i : 0];
}

SettingsReport PhpSettingsModel::Load() {
    SettingsReport report;
    std::string text;
    m_loadError = ReadSettingsFile(m_phpIni, text);
    if (m_loadError != FileError::None)
        report.problems.push_back(FileProblem(m_phpIni, m_loadError));
    for (std::size_t i = 0; i < kPhpSettingCount; ++i)
        m_loaded[i] = ReadProfileValue(text, kPhpSettings[i].section, kPhpSettings[i].key, "");
    m_current = m_loaded;
    return report;
}

SettingsReport PhpSettingsModel::Save() {
    SettingsReport report;
    if (m_loadError != FileError::None)
        return report;
    std::vector<ProfileEdit> edits;
    for (std::size_t i : kPhpSaveOrder) {
        const PhpSetting& s = kPhpSettings[i];
        edits.push_back({s.section, s.key, m_loaded[i], m_current[i],
                         PhpIniWrittenValue(s, m_current[i]), true, false});
    }
    if (const FileError e = SaveProfileEdits(m_phpIni, edits, false); e != FileError::None)
        report.problems.push_back(FileProblem(m_phpIni, e));
    return report;
}

void PhpSettingsModel::ApplyLimitPreset(int entry) {
    const auto* values = LimitPreset(entry);
    if (!values)
        return;
    for (std::size_t k = 0; k < kLimitPresetKeys.size(); ++k)
        Value(kLimitPresetKeys[k]) = (*values)[k];
}

void PhpSettingsModel::ApplySmtpPreset(int entry) {
    if (const char* host = SmtpPreset(entry))
        Value("SMTP") = host;
}

} // namespace hvx
