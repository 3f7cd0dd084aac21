#include "core/settings/MySqlSettingsModel.h"

#include "core/common/TextFile.h"
#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/settings/ProfileEdits.h"

#include <array>

namespace hvx {

MySqlSettingsModel::MySqlSettingsModel(std::string installDir)
    : m_iniPath(IniPath(installDir)), m_myCnfPath(FormatPath(fmt::kMyCnf, installDir)) {}

std::string MySqlSettingsModel::BoxText(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + 16);
    for (std::string& line : SplitTextLines(bytes)) {
        const std::size_t end = line.find_last_not_of(" \t\r");
        line.resize(end == std::string::npos ? 0 : end + 1);
        out += line;
        out += '\n';
    }
    return out;
}

SettingsReport MySqlSettingsModel::Load() {
    SettingsReport report;
    constexpr std::array<ini::IniKey, 2> kKeys{ini::kKeyMysqlRootPass, ini::kKeyMysqlOptionStr};
    const std::vector<std::string> values = ReadProfileKeys(m_iniPath, kKeys, report);
    m_loaded.rootPass = values[0];
    m_loaded.options = values[1];
    m_cnfBytes.clear();
    m_cnfError = ReadSettingsFile(m_myCnfPath, m_cnfBytes);
    m_cnfMissing = m_cnfError == FileError::NotFound;
    if (m_cnfError == FileError::None && m_cnfBytes.size() > kMaxMyCnfBytes) {
        m_cnfError = FileError::TooLarge;
        m_cnfBytes.clear();
    }
    if (m_cnfError != FileError::None)
        report.problems.push_back(FileProblem(m_myCnfPath, m_cnfError));
    m_loaded.myCnf = m_cnfError == FileError::None ? BoxText(m_cnfBytes) : std::string{};
    m_current = m_loaded;
    return report;
}

SettingsReport MySqlSettingsModel::Save() {
    SettingsReport report;
    // A new root password goes to the running server first and is stored only once the
    // server has it: stored alone, every later stop would be refused.
    std::string rootPass = m_current.rootPass;
    bool applied = false;
    if (rootPass != m_loaded.rootPass) {
        std::string error = "no way to reach the server is set";
        applied = m_applier && m_applier(m_loaded.rootPass, rootPass, error);
        if (!applied) {
            report.problems.push_back("MySQL root password: not changed: " + error);
            rootPass = m_loaded.rootPass;
        }
    }
    const std::vector<ProfileEdit> edits{
        {ini::kSectionMysql, ini::kMysqlRootPass, m_loaded.rootPass, rootPass, std::nullopt, false},
        {ini::kSectionMysql, ini::kMysqlOptionStr, m_loaded.options, m_current.options,
         std::nullopt, false}};
    std::string reason;
    if (const FileError e = SaveProfileEdits(m_iniPath, edits, true, &reason);
        e != FileError::None) {
        report.problems.push_back(FileProblem(m_iniPath, e, reason));
        // Not stored: the server goes back to the stored password, which the stops use.
        std::string error;
        if (applied && !m_applier(rootPass, m_loaded.rootPass, error))
            report.problems.push_back(
                "MySQL root password: the server has the new one, which could not be stored, "
                "and could not be given the old one back: " +
                error);
    }

    if (!MyCnfEditable())
        return report;
    // The box's text as the file's lines: a NUL byte (which ends the line for the server's
    // option reader and hides the rest) becomes a blank, and a lone CR a line end.
    std::string box;
    box.reserve(m_current.myCnf.size() + 1);
    for (std::size_t i = 0; i < m_current.myCnf.size(); ++i) {
        const char c = m_current.myCnf[i];
        if (c == '\0')
            box += ' ';
        else if (c == '\r')
            box += i + 1 < m_current.myCnf.size() && m_current.myCnf[i + 1] == '\n' ? "" : "\n";
        else
            box += c;
    }
    if (!box.empty() && box.back() != '\n')
        box += '\n';
    const bool edited = m_current.myCnf != m_loaded.myCnf;
    if (m_cnfMissing && !edited)
        return report; // nothing to create
    std::string onDisk;
    const FileError now = ReadSettingsFile(m_myCnfPath, onDisk);
    if (now != FileError::None && !(now == FileError::NotFound && m_cnfMissing)) {
        if (edited)
            report.problems.push_back(FileProblem(m_myCnfPath, now));
        return report;
    }
    const bool changedOnDisk = now == FileError::None && (m_cnfMissing || onDisk != m_cnfBytes);
    if (changedOnDisk && !edited)
        return report; // edited by hand while the sheet was open: theirs stands
    if (now == FileError::None && onDisk == box)
        return report;
    std::string why;
    if (const FileError e = ReplaceSettingsFile(m_myCnfPath, box, &why); e != FileError::None) {
        report.problems.push_back(FileProblem(m_myCnfPath, e, why));
        return report;
    }
    if (changedOnDisk)
        report.notes.push_back(m_myCnfPath +
                               ": the file had changed on disk while the settings were open; "
                               "it now holds the text of the MySQL page");
    return report;
}

} // namespace hvx
