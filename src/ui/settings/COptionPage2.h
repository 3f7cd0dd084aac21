/*
 * Declares the dynamic-DNS page, which keeps its DdnsSettingsModel by reference and holds pointers
 * to the seven controls that ShowValues and TakeValues exchange with it.
 */
#pragma once

#include "ui/settings/SettingsPage.h"

class QCheckBox;
class QLineEdit;

namespace hvx {

class DdnsSettingsModel;
class LangModule;
class Shell;

// The dynamic-DNS page (template 136): automatic updates, the HALVEXNET and DNIP accounts.
class COptionPage2 : public SettingsPage {
    Q_OBJECT
public:
    COptionPage2(DdnsSettingsModel& model, const LangModule& texts, Shell& shell,
                 QWidget* parent = nullptr);
    void ShowValues() override;
    void TakeValues() override;
    QString TabCaption() const override { return m_caption; }

private:
    DdnsSettingsModel& m_model;
    QString m_caption;
    QCheckBox* m_autoUpdate;
    QLineEdit* m_autoTime;
    QLineEdit* m_userId;
    QLineEdit* m_userPass;
    QLineEdit* m_title;
    QLineEdit* m_dnipUserId;
    QLineEdit* m_dnipUserPass;
};

} // namespace hvx
