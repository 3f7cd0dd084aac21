/*
 * Builds and runs the settings sheet. RunSettingsSheet loads the SettingsSheetModel, shows
 * COptionMain over its five sub-models, and saves after the dialog closes, however it closed.
 * Pages exchange values with the model only through ShowValues at construction and TakeValues when
 * a page is left, on OK, or before a quit. m_front records which page is in front. Read and write
 * problems go to QtMessageSink, and a quit asked for by the Apache page ends the application only
 * after saving.
 */
#include "ui/settings/COptionMain.h"

#include "core/lang/LanguageStartup.h"
#include "core/servers/MysqlRootPassword.h"
#include "core/settings/SettingsDeps.h"
#include "core/settings/SettingsSheetModel.h"
#include "ui/settings/COptionPage1.h"
#include "ui/settings/COptionPage2.h"
#include "ui/settings/COptionPage3.h"
#include "ui/settings/COptionPage4.h"
#include "ui/settings/COptionPage5.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/toolkit/CHoverButton.h"
#include "ui/toolkit/QtMessageSink.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hvx {

namespace {

// Problems come first under the heading, one per indented line; each note follows after a blank
// line. With no problems the heading is dropped, so notes {"a","b"} give "a\n\nb".
std::string ReportText(const SettingsReport& report, const std::string& problemsHeading) {
    std::string text;
    if (!report.problems.empty()) {
        text += problemsHeading;
        for (const std::string& p : report.problems)
            text += "\n  " + p;
    }
    for (const std::string& n : report.notes)
        text += (text.empty() ? "" : "\n\n") + n;
    return text;
}

} // namespace

COptionMain::COptionMain(SettingsSheetModel& model, const LangModule& texts, SettingsDeps& deps,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(StringText(texts, 115));
    setObjectName(QStringLiteral("COptionMain"));
    auto* outer = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_pages = {new COptionPage1(model.Basic(), texts),
               new COptionPage2(model.Ddns(), texts, deps.shell),
               new COptionPage3(model.Apache(), texts, deps),
               new COptionPage4(model.Php(), texts, deps), new COptionPage5(model.MySql(), texts)};
    // ShowValues runs before the tab is added, so every page opens showing the model's loaded
    // values.
    for (SettingsPage* page : m_pages) {
        page->ShowValues();
        m_tabs->addTab(page, page->TabCaption());
    }
    outer->addWidget(m_tabs, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_ok = new CHoverButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("buttonOk"));
    m_ok->setMinimumSize(75, 24);
    m_ok->setDefault(true);
    row->addWidget(m_ok);
    outer->addLayout(row);
    resize(760, 600);

    connect(m_ok, &QPushButton::clicked, this, &COptionMain::OnOk);
    connect(m_tabs, &QTabWidget::currentChanged, this, &COptionMain::OnPageChanged);
    // m_pages[2] is the COptionPage3 created above, so the cast matches. The page in front is
    // taken before accept because this path does not pass through OnOk.
    connect(static_cast<COptionPage3*>(m_pages[2]), &COptionPage3::quitRequested, this, [this] {
        m_pages[static_cast<std::size_t>(m_front)]->TakeValues();
        m_quitRequested = true;
        accept();
    });
}

void COptionMain::SetCurrentPage(int index) {
    // An out-of-range start page falls back to the first page.
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        index = 0;
    const QSignalBlocker quiet(m_tabs); // nothing is left yet: nothing to take over
    m_tabs->setCurrentIndex(index);
    // Set by hand because the blocked signal keeps OnPageChanged from running.
    m_front = index;
}

void COptionMain::OnPageChanged(int index) {
    // currentChanged carries the new index, so the page being left is the one still recorded in
    // m_front. It is taken before m_front moves on.
    if (m_front >= 0 && m_front < static_cast<int>(m_pages.size()))
        m_pages[static_cast<std::size_t>(m_front)]->TakeValues();
    m_front = index;
}

void COptionMain::OnOk() {
    // Only the front page needs taking here; the others were taken when they were left.
    m_pages[static_cast<std::size_t>(m_front)]->TakeValues();
    accept();
}

void RunSettingsSheet(QWidget* parent, SettingsDeps& deps, int startPage) {
    const LangModule& texts = ResourceModule();
    const std::string caption = StringText(texts, 104).toStdString();
    SettingsSheetModel model(deps.installDir, deps.autostart, caption);
    model.MySql().SetPasswordApplier(
        [&deps](const std::string& current, const std::string& wanted, std::string& error) {
            return ApplyMysqlRootPassword(deps.processes, deps.installDir, current, wanted, error);
        });
    const SettingsReport loaded = model.Load();
    bool quit = false;
    {
        COptionMain sheet(model, texts, deps, parent);
        sheet.SetCurrentPage(startPage);
        if (!loaded.Empty())
            QtMessageSink(parent).ShowMessage(
                caption, ReportText(loaded, DialogText(texts, 135, "report.unread").toStdString()),
                MessageIcon::Exclamation);
        sheet.exec();
        quit = sheet.QuitRequested();
    }
    // Saving happens whether the sheet closed through OK, a quit request, Escape or the close box.
    const SettingsReport saved = model.Save();
    if (!saved.Empty())
        QtMessageSink(parent).ShowMessage(
            caption, ReportText(saved, DialogText(texts, 135, "report.unsaved").toStdString()),
            saved.problems.empty() ? MessageIcon::Information : MessageIcon::Exclamation);
    // exit is requested only after saving, so the settings are written before the event loop ends.
    if (quit)
        QCoreApplication::exit(0);
}

} // namespace hvx
