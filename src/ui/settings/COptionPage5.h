#pragma once

#include "ui/settings/SettingsPage.h"

class QLineEdit;
class QPlainTextEdit;

namespace hvx {

class LangModule;
class MySqlSettingsModel;

// The MySQL page (template 196): the root password and extra options the monitor uses,
// and the whole text of my.cnf.
class COptionPage5 : public SettingsPage {
    Q_OBJECT
public:
    COptionPage5(MySqlSettingsModel& model, const LangModule& texts, QWidget* parent = nullptr);
    void ShowValues() override;
    void TakeValues() override;
    QString TabCaption() const override { return m_caption; }

private:
    MySqlSettingsModel& m_model;
    QString m_caption;
    QLineEdit* m_rootPass;
    QLineEdit* m_options;
    QPlainTextEdit* m_myCnf;
};

} // namespace hvx
