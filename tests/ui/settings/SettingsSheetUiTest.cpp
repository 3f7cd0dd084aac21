// The settings sheet's widgets on real files: each page shows its file's values and
// writes what the user typed; leaving a page or OK takes its controls over, Escape and the
// close box take nothing from the page in front.
#include "ui/settings/COptionMain.h"

#include "core/config/ProfileStore.h"
#include "core/lang/LangModule.h"
#include "core/settings/ConfDirective.h"
#include "core/settings/SettingsSheetModel.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/toolkit/CFlatComboBox.h"
#include "ui/toolkit/CHoverButton.h"

#include "SettingsUiFakes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace hvx {
namespace {

// The model is loaded from the fixture files and the sheet is built over it. Close destroys the
// sheet before Save, so `saved` and the files show only what the sheet left in the model.
class SettingsSheetUi : public ::testing::Test {
protected:
    // Load runs before the sheet is built, because the pages show the model's values as they are
    // constructed.
    void Open(const LangModule& texts = LangModule::BuiltIn()) {
        model.Load();
        sheet = std::make_unique<COptionMain>(model, texts, ui.deps);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }
    // A failed lookup uses EXPECT, not ASSERT, because gtest's ASSERT macros only work in
    // functions returning void. The caller then gets null.
    template <class T> T* Find(int page, const char* name) {
        T* w = sheet->Page(page)->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Select-all plus Delete clears the field. keyClicks then types one key at a time, so the
    // field's input filter sees each key: "1a5b" becomes "15".
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // OK and Escape are the two ways out. The sheet is reset before Save so that its closing work
    // has reached the model first.
    void Close(bool ok) {
        if (ok)
            QTest::mouseClick(sheet->findChild<CHoverButton*>("buttonOk"), Qt::LeftButton);
        else
            QTest::keyClick(sheet.get(), Qt::Key_Escape);
        EXPECT_FALSE(sheet->isVisible());
        sheet.reset();
        saved = model.Save();
    }

    test::SettingsFiles files;
    test::UiDeps ui{files.Install()};
    // "Halvex 5" is the name that both the Korean and the English window titles begin with in
    // these tests.
    SettingsSheetModel model{files.Install(), ui.autostart, "Halvex 5"};
    std::unique_ptr<COptionMain> sheet;
    SettingsReport saved;
};

TEST_F(SettingsSheetUi, FivePagesInOrderWithTheirTexts) {
    Open();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Halvex 5 서버 환경설정"));
    ASSERT_EQ(sheet->Tabs()->count(), 5);
    const char* captions[] = {"Halvex 환경설정", "DNIP 서비스", "Apache 환경설정", "PHP 환경설정",
                              "MySQL 환경설정"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sheet->Tabs()->tabText(i), QString::fromUtf8(captions[i]));
    EXPECT_NE(sheet->findChild<CHoverButton*>("buttonOk"), nullptr);
    EXPECT_NE(Find<CFlatComboBox>(3, "combo1000"), nullptr);
    // Both the Halvex page and the MySQL page hide their password fields.
    EXPECT_EQ(Find<QLineEdit>(0, "edit1011")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Find<QLineEdit>(4, "edit1009")->echoMode(), QLineEdit::Password);
}

TEST_F(SettingsSheetUi, EachPageShowsItsFileAndWritesWhatWasTyped) {
    Open();
    // What the files hold is on the pages.
    EXPECT_EQ(Find<QLineEdit>(0, "edit1011")->text(), "secret");
    EXPECT_TRUE(Find<QCheckBox>(0, "check1006")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(1, "edit1011")->text(), "30");
    EXPECT_EQ(Find<QLineEdit>(2, "edit1020")->text(), "80");
    // The quotes around DocumentRoot are kept in the field as they stand in the file.
    EXPECT_EQ(Find<QLineEdit>(2, "edit1028")->text(), "\"/srv/htdocs\"");
    EXPECT_EQ(Find<QLineEdit>(2, "edit1025")->text(), ".php .php4");
    EXPECT_EQ(Find<QLineEdit>(3, "edit1024")->text(), ".:/usr/share/php");
    EXPECT_EQ(Find<QLineEdit>(3, "edit1037")->text(), "128M");
    EXPECT_EQ(Find<QLineEdit>(4, "edit1009")->text(), "rootpw");
    EXPECT_EQ(Find<QPlainTextEdit>(4, "edit1044")->toPlainText(), "[mysqld]\nport=3306\n");

    // The user types on every page, moving from page to page.
    Find<QCheckBox>(0, "check1006")->setChecked(false);
    Type(Find<QLineEdit>(0, "edit1011"), "newpass");
    sheet->Tabs()->setCurrentIndex(1);
    Type(Find<QLineEdit>(1, "edit1011"), "1a5b");
    // The letters were refused as they were typed, leaving only the digits.
    EXPECT_EQ(Find<QLineEdit>(1, "edit1011")->text(), "15"); // digits only
    sheet->Tabs()->setCurrentIndex(2);
    Type(Find<QLineEdit>(2, "edit1020"), "8081");
    sheet->Tabs()->setCurrentIndex(3);
    Type(Find<QLineEdit>(3, "edit1037"), "64M");
    sheet->Tabs()->setCurrentIndex(4);
    auto* cnf = Find<QPlainTextEdit>(4, "edit1044");
    cnf->setFocus();
    cnf->moveCursor(QTextCursor::End);
    QTest::keyClicks(cnf, "skip-name-resolve");
    // OK also takes over the MySQL page in front, so the typed option reaches my.cnf.
    Close(true);

    EXPECT_TRUE(saved.Empty());
    EXPECT_EQ(ReadProfileString("Halvex", "AUTO_START_APACHE", "", files.Ini()), "N");
    EXPECT_EQ(ReadProfileString("Halvex", "PASSWORD", "", files.Ini()), "newpass");
    EXPECT_EQ(ReadProfileString("DDNS", "DDNS_AUTO_TIME", "", files.Ini()), "15");
    EXPECT_EQ(GetConfDirective(files.Httpd(), "Port"), "8081");
    EXPECT_EQ(ReadProfileString("PHP", "memory_limit", "", files.PhpIni()), "64M");
    // The typed text goes after the existing final newline, and the saved file again ends with a
    // newline.
    EXPECT_EQ(test::TempDir::Read(files.MyCnf()), "[mysqld]\nport=3306\nskip-name-resolve\n");
}

TEST_F(SettingsSheetUi, EscapeOnTheFrontPageWritesWhatWasRead) {
    Open();
    // Page 2 (Apache) starts in front. The edit on page 3 happens while that page is showing; page
    // 2 is then brought back before Escape.
    sheet->SetCurrentPage(2);
    // A change on another page that was then left is taken over...
    sheet->Tabs()->setCurrentIndex(3);
    Type(Find<QLineEdit>(3, "edit1037"), "256M");
    sheet->Tabs()->setCurrentIndex(2);
    // ...the change on the page in front is not.
    Type(Find<QLineEdit>(2, "edit1020"), "9090");
    Close(false);
    EXPECT_TRUE(saved.Empty());
    EXPECT_EQ(GetConfDirective(files.Httpd(), "Port"), "80");
    EXPECT_EQ(ReadProfileString("PHP", "memory_limit", "", files.PhpIni()), "256M");
    // The whole httpd.conf equals the fixture's text byte for byte. So the Apache page, being in
    // front, rewrote nothing on Escape.
    EXPECT_EQ(test::TempDir::Read(files.Httpd()), test::kHttpdConf);
}

TEST_F(SettingsSheetUi, PresetListsFillTheirFields) {
    Open();
    sheet->Tabs()->setCurrentIndex(3);
    auto* limits = Find<CFlatComboBox>(3, "combo1001");
    ASSERT_EQ(limits->count(), 5);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. So
    // the test emits it by hand to make the preset fill its fields.
    limits->setCurrentIndex(3);
    emit limits->activated(3);
    EXPECT_EQ(Find<QLineEdit>(3, "edit1035")->text(), "0");
    EXPECT_EQ(Find<QLineEdit>(3, "edit1030")->text(), "1024M");
    auto* smtp = Find<CFlatComboBox>(3, "combo1000");
    ASSERT_EQ(smtp->count(), 8);
    // Index 7 is the last of the eight SMTP presets.
    emit smtp->activated(7);
    EXPECT_EQ(Find<QLineEdit>(3, "edit1034")->text(), "localhost");
    Close(true);
    // The preset's "0" in edit1035 lands in max_execution_time.
    EXPECT_EQ(ReadProfileString("PHP", "max_execution_time", "", files.PhpIni()), "0");
    EXPECT_EQ(ReadProfileString("mail function", "SMTP", "", files.PhpIni()), "localhost");
}

// Four clicks yield three opened addresses and one document. The two page-1 buttons open the
// sign-up pages, page 2's opens the Apache conf folder, and page 3's opens PHP.INI.
TEST_F(SettingsSheetUi, ButtonsOpenPagesFoldersAndFiles) {
    Open();
    QTest::mouseClick(Find<CHoverButton>(1, "button1003"), Qt::LeftButton);
    QTest::mouseClick(Find<CHoverButton>(1, "button1004"), Qt::LeftButton);
    QTest::mouseClick(Find<CHoverButton>(2, "button1003"), Qt::LeftButton);
    QTest::mouseClick(Find<CHoverButton>(3, "button1003"), Qt::LeftButton);
    ASSERT_EQ(ui.shell.opened.size(), 3u);
    EXPECT_NE(ui.shell.opened[0].find("/sign.html"), std::string::npos);
    EXPECT_NE(ui.shell.opened[1].find("/signup.shtml"), std::string::npos);
    EXPECT_EQ(ui.shell.opened[2], files.Install() + "Server/Apache/conf/");
    EXPECT_EQ(ui.shell.documents, (std::vector<std::string>{files.PhpIni()}));
}

// No PortProbe file is written, so the probe button only leaves the note and starts nothing.
TEST_F(SettingsSheetUi, AMissingPortProbeIsToldAndTheSheetStaysOpen) {
    Open();
    sheet->Tabs()->setCurrentIndex(2);
    // The note does not promise that Halvex ends: without Port Probe it keeps running.
    const QString note = Find<QLabel>(2, "note1005")->text();
    // The note's text depends on the probe's presence; compare the other test, where it says
    // Halvex ends.
    EXPECT_TRUE(note.contains(QStringLiteral("계속 실행됩니다"))) << note.toStdString();
    EXPECT_FALSE(note.contains(QStringLiteral("종료"))) << note.toStdString();
    QTest::mouseClick(Find<CHoverButton>(2, "button1005"), Qt::LeftButton);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->QuitRequested());
    EXPECT_TRUE(ui.processes.started.empty());
}

TEST_F(SettingsSheetUi, PortProbeStartsAndTheSheetClosesTakingThePageOver) {
    // The file's presence changes the note and lets the button start the probe. A detached start
    // returning 0 is then followed by a quit request.
    files.dir.Write("PortProbe", "");
    ui.processes.detachedResult = 0;
    Open();
    sheet->Tabs()->setCurrentIndex(2);
    EXPECT_TRUE(
        Find<QLabel>(2, "note1005")->text().contains(QStringLiteral("Halvex 을 종료 합니다")));
    Type(Find<QLineEdit>(2, "edit1022"), "probe.example");
    QTest::mouseClick(Find<CHoverButton>(2, "button1005"), Qt::LeftButton);
    // The command line is the install folder plus PortProbe.exe, wrapped in quotes.
    EXPECT_EQ(ui.processes.started,
              (std::vector<std::string>{"\"" + files.Install() + "PortProbe.exe\""}));
    EXPECT_TRUE(sheet->QuitRequested());
    EXPECT_FALSE(sheet->isVisible());
    // Closing through the probe took page 2 over, so the ServerName typed there is saved.
    sheet.reset();
    model.Save();
    EXPECT_EQ(GetConfDirective(files.Httpd(), "ServerName"), "probe.example");
}

TEST(SettingsChoosers, ChosenPathsBecomeQuotedForwardSlashValues) {
    // An empty choice stays empty. Anything else is put in quotes with backslashes turned into
    // forward slashes, and blanks are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},                                 // cancelled: the field stays
        {"/", "\"/\""},                           // a root folder
        {"/srv/my htdocs", "\"/srv/my htdocs\""}, // blanks kept inside the quotes
        {"C:\\web\\php4apache.so", "\"C:/web/php4apache.so\""},
    };
    for (const auto& [chosen, value] : cases)
        EXPECT_EQ(QuotedChoice(QString::fromUtf8(chosen)), QString::fromUtf8(value)) << chosen;
}

TEST_F(SettingsSheetUi, EnglishTexts) {
    // The English texts come from the source tree's bundle. Without the file there is nothing to
    // check, hence the ASSERT.
    const auto english =
        LangModule::Load(std::string(HALVEX_SOURCE_DIR) + "/bundle/lang/LANG_EN.lng");
    ASSERT_TRUE(english.has_value());
    Open(*english);
    EXPECT_EQ(sheet->windowTitle(), "Halvex 5 Server Settings");
    EXPECT_EQ(sheet->Tabs()->tabText(4), "MySQL Settings");
    EXPECT_EQ(Find<CHoverButton>(2, "button1004")->text(), "Test Configuration");
}

} // namespace
} // namespace hvx
