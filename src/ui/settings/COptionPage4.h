#pragma once

#include "core/settings/PhpIniRules.h"
#include "ui/settings/SettingsPage.h"

#include <array>

class QLineEdit;

namespace hvx {

class CFlatComboBox;
class LangModule;
class PhpSettingsModel;
struct SettingsDeps;

// The PHP page (template 138): nineteen PHP.INI settings, the mail-server and limits
// presets, choosers for the path settings, and the buttons for editing PHP.INI by hand,
// the commentary page and the extension dialog.
class COptionPage4 : public SettingsPage {
    Q_OBJECT
public:
    COptionPage4(PhpSettingsModel& model, const LangModule& texts, SettingsDeps& deps,
                 QWidget* parent = nullptr);
    void ShowValues() override;
    void TakeValues() override;
    QString TabCaption() const override { return m_caption; }

private:
    void Choose(std::size_t index);
    void ApplyPreset(bool limits, int entry);

    PhpSettingsModel& m_model;
    SettingsDeps& m_deps;
    QString m_caption;
    std::array<QLineEdit*, kPhpSettingCount> m_edits{};
    CFlatComboBox* m_smtpPreset = nullptr;
    CFlatComboBox* m_limitPreset = nullptr;
};

} // namespace hvx
