#pragma once

#include "ui/settings/SettingsPage.h"

#include <array>
#include <memory>

class QLineEdit;
class QTimer;

namespace hvx {

class ApacheSettingsModel;
class ApacheSyntaxTest;
class CHoverButton;
class LangModule;
struct SettingsDeps;

// The Apache page (template 137): nine directives of the three Apache files, choosers for
// DocumentRoot and the PHP module, the configuration folder, Apache's syntax test and the
// external access check.
class COptionPage3 : public SettingsPage {
    Q_OBJECT
public:
    COptionPage3(ApacheSettingsModel& model, const LangModule& texts, SettingsDeps& deps,
                 QWidget* parent = nullptr);
    ~COptionPage3() override;
    void ShowValues() override;
    void TakeValues() override;
    QString TabCaption() const override { return m_caption; }

    // Button 1004: saves the page and runs Apache's syntax test without blocking.
    void RunSyntaxTest();
    bool SyntaxTestRunning() const;

signals:
    // The external access check started its program: the sheet closes and the monitor
    // ends.
    void quitRequested();

private:
    void ChooseDocumentRoot();
    void ChooseModule();
    void CheckExternalAccess();
    void PollSyntaxTest();

    ApacheSettingsModel& m_model;
    const LangModule& m_texts;
    SettingsDeps& m_deps;
    QString m_caption;
    std::array<QLineEdit*, 9> m_edits{};
    CHoverButton* m_testButton = nullptr;
    QTimer* m_pollTimer = nullptr;
    std::unique_ptr<ApacheSyntaxTest> m_test;
};

} // namespace hvx
