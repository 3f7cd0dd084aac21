/*
 * Declares the basic settings page, which keeps its BasicSettingsModel by reference and holds
 * pointers to the controls it creates.
 */
#pragma once

#include "ui/settings/SettingsPage.h"

class QCheckBox;
class QLineEdit;

namespace hvx {

class BasicSettingsModel;
class LangModule;

// The basic page (template 135): start-up options and the admin page password.
class COptionPage1 : public SettingsPage {
    Q_OBJECT
public:
    COptionPage1(BasicSettingsModel& model, const LangModule& texts, QWidget* parent = nullptr);
    void ShowValues() override;
    void TakeValues() override;
    QString TabCaption() const override { return m_caption; }

private:
    // Only a reference is kept, so the model must outlive the page.
    BasicSettingsModel& m_model;
    QString m_caption;
    QCheckBox* m_autoStartApache;
    QCheckBox* m_autoStartMysql;
    QCheckBox* m_autoTray;
    QCheckBox* m_autoStartHalvex;
    QLineEdit* m_password;
};

} // namespace hvx
