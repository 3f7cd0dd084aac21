#include "core/settings/PhpSettingsModel.h"

#include "core/config/InstallLayout.h"
#include "core/config/ProfileText.h"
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
    const ProfileText parsed(text);
    for (std::size_t i = 0; i < kPhpSettingCount; ++i)
        m_loaded[i] = PhpIniValue::Read(parsed, kPhpSettings[i].section, kPhpSettings[i].key, "");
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
    // One split and index of the file; every edit goes into it, and the file is rebuilt
    // once at the end (not at all when every value already is what is on disk).
    ProfileText parsed(text);
    constexpr std::string_view kMissing("\x01", 1);
    for (std::size_t i : kPhpSaveOrder) {
        const PhpSetting& s = kPhpSettings[i];
        const std::string onDisk = PhpIniValue::Read(parsed, s.section, s.key, kMissing);
        const bool missing = onDisk == kMissing;
        // An empty value would replace PHP's own default (memory_limit= means no memory at
        // all): a key missing from the file is not added while its value is empty.
        if (missing && m_current[i].empty())
            continue;
        const bool userChanged = m_current[i] != m_loaded[i];
        if (!userChanged && !missing && onDisk != m_loaded[i])
            continue; // changed by hand while the sheet was open: theirs stands
        // A line the user annotated keeps every byte while its value is not changed.
        if (!userChanged && PhpIniValue::HasComment(parsed, s.section, s.key))
            continue;
        PhpIniValue::Write(parsed, s.section, s.key, PhpIniWrittenValue(s, m_current[i]));
    }
    if (!parsed.Changed())
        return report;
    std::string reason;
    if (const FileError e = ReplaceSettingsFile(m_phpIni, parsed.Text(), &reason);
        e != FileError::None)
        report.problems.push_back(FileProblem(m_phpIni, e, reason));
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
