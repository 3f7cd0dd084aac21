/*
 * Drives the updater dialog as a shown window. It checks the template texts and the dialog-unit
 * layout, which close paths the dialog ignores, and how Cancel and Quit reach the handlers the
 * fixture counts. It also checks how calls made on a worker thread reach the widgets. Updates from
 * a std::thread are checked twice: unchanged right after the join, then applied in posting order
 * once processEvents drains the queue. The status label's cut text and its tooltip are compared
 * with the flattened full text.
 */
#include "ui/updater/CUpdaterDlg.h"
#include "ui/toolkit/CHoverButton.h"
#include "ui/updater/CEllipsisLabel.h"

#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <thread>

namespace hvx {
namespace {

class CUpdaterDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handlers only count calls, so a test can tell a close that was refused (both counts
        // zero) from one that went through the controller.
        dlg.SetQuitHandler([this] { ++quits; });
        dlg.SetCancelHandler([this] { ++cancels; });
        dlg.show();
        // Waiting for exposure makes geometry, key clicks and tooltip events act on a mapped
        // window. An ASSERT inside SetUp stops the test body if the window never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    CUpdaterDlg dlg;
    int quits = 0;
    int cancels = 0;
};

TEST_F(CUpdaterDlgTest, TemplateControlsAndTexts) {
    EXPECT_EQ(dlg.windowTitle(), "Halvex Updater");
    EXPECT_EQ(dlg.StatusGroup()->title(), "Status");
    EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");
    EXPECT_NE(qobject_cast<CHoverButton*>(dlg.CancelButton()), nullptr);
    EXPECT_EQ(dlg.StatusLabel()->text(), "Please wait..");
    EXPECT_EQ(dlg.FileNameLabel()->text(), "Filename : wait..");
    EXPECT_EQ(dlg.FileSizeLabel()->text(), "Filesize : wait..");
    EXPECT_EQ(dlg.ProgressBar()->minimum(), 0);
    EXPECT_EQ(dlg.ProgressBar()->maximum(), 100);
    // No close box.
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
    // Laid out in dialog units: the bar spans the group's width, Cancel sits right of the
    // status line and below the group.
    EXPECT_EQ(dlg.ProgressBar()->geometry(), dlg.DialogUnits(8, 33, 304, 10));
    // Only the size of the 320 by 73 unit rectangle matters here; its origin plays no part.
    EXPECT_EQ(dlg.size(), dlg.DialogUnits(0, 0, 320, 73).size());
    EXPECT_GT(dlg.CancelButton()->geometry().left(), dlg.StatusLabel()->geometry().right());
    EXPECT_GT(dlg.CancelButton()->geometry().top(), dlg.StatusGroup()->geometry().bottom());
}

TEST_F(CUpdaterDlgTest, EscapeF4AndCloseLeaveTheDialogOpen) {
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(dlg.CancelButton(), Qt::Key_Escape);
    // Alt+F4 and close() are the window system's close paths. The dialog stays visible and neither
    // handler runs, so only the Cancel button reaches the controller.
    QTest::keyClick(&dlg, Qt::Key_F4, Qt::AltModifier);
    dlg.close();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(quits, 0);
}

TEST_F(CUpdaterDlgTest, CancelButtonAsksTheController) {
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    // Quit runs the quit handler once, and it is what lets the later close() hide the window.
    dlg.Quit();
    EXPECT_EQ(quits, 1);
    dlg.close(); // once quitting, the window may close
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(CUpdaterDlgTest, WorkerThreadUpdatesArriveInOrder) {
    std::thread worker([this] {
        dlg.SetFileNameText("Filename : Halvex5.exe");
        dlg.UpdateProgress("512 bytes ( Total size : 2.00 KB )", 25, "Filesize : 2.00 KB");
        // This update passes a percent above the bar's 0..100 range, and a received size larger
        // than the total.
        dlg.UpdateProgress("3.00 KB ( Total size : 2.00 KB )", 150, "Filesize : 2.00 KB");
        dlg.SetStatusText("Download Completed");
    });
    // After the join every call has returned on the worker. A label still showing its template
    // text proves the calls only queued work.
    worker.join();
    // Nothing is touched from the worker thread itself: it all arrives through the event loop.
    EXPECT_EQ(dlg.FileNameLabel()->text(), "Filename : wait..");
    QApplication::processEvents();
    EXPECT_EQ(dlg.FileNameLabel()->text(), "Filename : Halvex5.exe");
    EXPECT_EQ(dlg.FileSizeLabel()->text(), "Filesize : 2.00 KB");
    EXPECT_EQ(dlg.StatusLabel()->text(), "Download Completed");
    EXPECT_EQ(dlg.ProgressBar()->value(), 100); // 150 % shows as full
}

TEST_F(CUpdaterDlgTest, PostedTasksRunOnTheUiThread) {
    std::thread::id ranOn;
    // PostToUi is called on the worker, but the task runs only when the main thread processes
    // events, so ranOn is written by the main thread.
    std::thread worker([&] { dlg.PostToUi([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    QApplication::processEvents();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(CUpdaterDlgTest, LongStatusIsCutAtAWordWithAnEllipsis) {
    dlg.SetStatusText("Download Fail :: Error = 0x00000007\n\nFailed to connect to 127.0.0.1 "
                      "port 1 after 0 ms: Couldn't connect to server, and a great deal more text "
                      "than fits");
    // ShownText is what the label paints and text() is the full text it was given; the checks
    // below tie the two together.
    const QString shown = dlg.StatusLabel()->ShownText();
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Download Fail :: Error = 0x00000007")) << shown.toStdString();
    EXPECT_FALSE(shown.contains('\n'));
    const QString beforeEllipsis = shown.left(shown.size() - 3);
    // Cut between words: what is shown is a prefix of the flattened text ending at a word.
    const QString flat = QString(dlg.StatusLabel()->text()).replace('\n', ' ');
    EXPECT_TRUE(flat.startsWith(beforeEllipsis));
    // The character right after the kept prefix must be the space where the cut was made, so no
    // word is split.
    EXPECT_EQ(flat.at(beforeEllipsis.size()), QChar(' '));
    // The shown text, ellipsis included, fits inside the label's content width.
    EXPECT_LE(dlg.StatusLabel()->fontMetrics().horizontalAdvance(shown),
              dlg.StatusLabel()->contentsRect().width());
    // The whole text is there for the mouse to see.
    EXPECT_EQ(dlg.StatusLabel()->CutAwayToolTip(), flat);
    // A real tooltip event at a point inside the label, so the check covers the tooltip the
    // label's event handling shows, not just the stored value.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), dlg.StatusLabel()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(dlg.StatusLabel(), &help);
    EXPECT_EQ(QToolTip::text(), flat);
    // A short text resets both: it is shown whole and leaves no tooltip from the long one.
    dlg.SetStatusText("Update completed.");
    EXPECT_EQ(dlg.StatusLabel()->ShownText(), "Update completed.");
    EXPECT_EQ(dlg.StatusLabel()->CutAwayToolTip(), QString());
}

} // namespace
} // namespace hvx
