#pragma once

#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsPageModel.h"

#include <functional>
#include <string>

namespace hvx {

// The MySQL page: the two keys of section "MYSQL" of Halvex5.ini and the whole text of
// my.cnf, shown for editing with each line's trailing white space removed and every line
// ended.
class MySqlSettingsModel : public SettingsPageModel {
public:
    struct Values {
        std::string rootPass;
        std::string options;
        std::string myCnf; // lines ended by "\n"
    };

    // Larger my.cnf files are not taken into the box (and so never written by the page).
    static constexpr std::size_t kMaxMyCnfBytes = 8u << 20;

    explicit MySqlSettingsModel(std::string installDir);

    // Gives the running server a new root password (current, wanted); false with the
    // reason in `error`. Set by the program (ApplyMysqlRootPassword); without one, a new
    // password is refused rather than stored where the server does not have it.
    using PasswordApplier = std::function<bool(const std::string& current,
                                               const std::string& wanted, std::string& error)>;
    void SetPasswordApplier(PasswordApplier applier) { m_applier = std::move(applier); }

    SettingsReport Load() override;
    SettingsReport Save() override;

    Values& Current() { return m_current; }
    const Values& Loaded() const { return m_loaded; }
    // False when my.cnf could not be taken into the box (unreadable or too large).
    bool MyCnfEditable() const { return m_cnfError == FileError::None || m_cnfMissing; }

    // The box text of a file's bytes: lines without trailing blanks, tabs and CR, each
    // followed by "\n".
    static std::string BoxText(const std::string& bytes);

private:
    PasswordApplier m_applier;
    std::string m_iniPath;
    std::string m_myCnfPath;
    Values m_current;
    Values m_loaded;
    std::string m_cnfBytes; // as read, to see a change on disk
    FileError m_cnfError = FileError::None;
    bool m_cnfMissing = false;
};

} // namespace hvx
