#include "core/settings/PhpSettingsModel.h"

#include "core/config/InstallLayout.h"
#include "core/settings/PhpIniValue.h"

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
        m_loaded[i] = PhpIniValue::Read(text, kPhpSettings[i].section, kPhpSettings[i].key, "");
    m_current = m_loaded;
    return report;
}

SettingsReport PhpSettingsModel::Save() {
    SettingsReport report;
    if (m_loadError != FileError::None)
        return report;
    std::string text;
    if (const FileError e = ReadSettingsFile(m_phpIni, text); e != FileError::None) {
        report.problems.push_back(FileProblem(m_phpIni, e));
        return report;
    }
    const std::string before = text;
    constexpr std::string_view kMissing("\x01", 1);
    for (std::size_t i : kPhpSaveOrder) {
        const PhpSetting& s = kPhpSettings[i];
        const std::string onDisk = PhpIniValue::Read(text, s.section, s.key, kMissing);
        const bool missing = onDisk == kMissing;
        // An empty value would replace PHP's own default (memory_limit= means no memory at
        // all): a key missing from the file is not added while its value is empty.
        if (missing && m_current[i].empty())
            continue;
        const bool userChanged = m_current[i] != m_loaded[i];
        if (!userChanged && !missing && onDisk != m_loaded[i])
            continue; // changed by hand while the sheet was open: theirs stands
        // A line the user annotated keeps every byte while its value is not changed.
        if (!userChanged && PhpIniValue::HasComment(text, s.section, s.key))
            continue;
        PhpIniValue::Write(text, s.section, s.key, PhpIniWrittenValue(s, m_current[i]));
    }
    if (text == before)
        return report;
    if (const FileError e = ReplaceSettingsFile(m_phpIni, text); e != FileError::None)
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
