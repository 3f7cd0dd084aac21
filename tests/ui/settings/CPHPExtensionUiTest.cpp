// The PHP extension dialog on a real extension folder and PHP.INI.
#include "ui/settings/CPHPExtension.h"

#include "core/lang/LangModule.h"
#include "ui/toolkit/CHoverButton.h"

#include "SettingsUiFakes.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace hvx {
namespace {

// The constructor writes four extension files and a PHP.INI before any dialog exists, and each
// test calls Open itself. That order lets a test change the tree first, as
// NoExtensionFolderLeavesPhpIniAloneAndStillRestarts does, and the dialog then sees the changed
// tree.
class ExtensionDialogUi : public ::testing::Test {
protected:
    ExtensionDialogUi() {
        dir.Write("Server/PHP4/extensions/pdo.so", "x");
        dir.Write("Server/PHP4/extensions/mysqli.so", "x");
        dir.Write("Server/PHP4/extensions/mysqlnd.so", "x");
        dir.Write("Server/PHP4/extensions/gd.so", "x");
        // Only gd.so is expected checked. The Pdo.so line does not mark pdo.so, and the commented
        // mysqli line counts as not loaded.
        dir.Write("Server/PHP4/PHP.INI", "[PHP]\nextension=gd.so\nextension=Pdo.so\n"
                                         ";extension=mysqli.so\n[Session]\nx=1\n");
    }
    void Open() {
        // The third argument is the dialog's restart request. `restarts` counts how often it is
        // called, so a test can tell Update from Cancel.
        dialog =
            std::make_unique<CPHPExtension>(ui.deps, LangModule::BuiltIn(), [this] { ++restarts; });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        list = dialog->findChild<QTreeWidget*>("list1048");
        ASSERT_NE(list, nullptr);
    }
    test::TempDir dir;
    test::UiDeps ui{dir.Path()};
    std::unique_ptr<CPHPExtension> dialog;
    QTreeWidget* list = nullptr;
    int restarts = 0;
};

TEST_F(ExtensionDialogUi, ListsSortedWithTheLoadedOnesChecked) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), "PHP Extension");
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("PHP 확장모듈"));
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // The items come out sorted by file name, not in the order they were written.
    const char* names[] = {"gd.so", "mysqli.so", "mysqlnd.so", "pdo.so"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(0), names[i]);
        EXPECT_EQ(list->topLevelItem(i)->checkState(0) == Qt::Checked, i == 0) << names[i];
    }
}

TEST_F(ExtensionDialogUi, UpdateRewritesTheLinesAndRestartsApache) {
    Open();
    // After these changes gd.so is off, mysqli.so and mysqlnd.so are on, and pdo.so stays off.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(dialog->findChild<CHoverButton*>("button1"), Qt::LeftButton);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Both active lines of [PHP] are gone, including Pdo.so, whose item stayed unchecked. The
    // commented mysqli line is kept where it was. The checked extensions are appended at the end
    // of the file, after [Session].
    EXPECT_EQ(test::TempDir::Read(dir.File("Server/PHP4/PHP.INI")),
              "[PHP]\n;extension=mysqli.so\n[Session]\nx=1\n"
              "extension=mysqlnd.so\nextension=mysqli.so\n");
}

TEST_F(ExtensionDialogUi, CancelWritesNothingAndRestartsNothing) {
    Open();
    list->topLevelItem(3)->setCheckState(0, Qt::Checked);
    // button2 closes the dialog without writing. Item 3 (pdo.so) was checked just before, and the
    // file must still hold its first contents.
    QTest::mouseClick(dialog->findChild<CHoverButton*>("button2"), Qt::LeftButton);
    EXPECT_EQ(restarts, 0);
    EXPECT_NE(test::TempDir::Read(dir.File("Server/PHP4/PHP.INI")).find("extension=gd.so"),
              std::string::npos);
}

TEST_F(ExtensionDialogUi, HelpAndDoubleClickOpenTheManual) {
    Open();
    QTest::mouseClick(dialog->findChild<CHoverButton*>("button1042"), Qt::LeftButton);
    // Item 1 is mysqli.so, and the double-click opens the php.net page named without the ".so".
    emit list->itemDoubleClicked(list->topLevelItem(1), 0);
    ASSERT_EQ(ui.shell.opened.size(), 2u);
    EXPECT_NE(ui.shell.opened[0].find("/manual/en/install.windows.extensions.php"),
              std::string::npos);
    EXPECT_EQ(ui.shell.opened[1], "https://www.php.net/mysqli");
}

TEST_F(ExtensionDialogUi, NoExtensionFolderLeavesPhpIniAloneAndStillRestarts) {
    // With no extensions folder the list is empty. Update must still ask for a restart but rewrite
    // nothing.
    std::filesystem::remove_all(dir.File("Server/PHP4/extensions"));
    Open();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    const std::string before = test::TempDir::Read(dir.File("Server/PHP4/PHP.INI"));
    QTest::mouseClick(dialog->findChild<CHoverButton*>("button1"), Qt::LeftButton);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(test::TempDir::Read(dir.File("Server/PHP4/PHP.INI")), before);
}

} // namespace
} // namespace hvx
