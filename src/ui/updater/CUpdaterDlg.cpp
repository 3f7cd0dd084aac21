/*
 * Builds the updater dialog, lays its controls out in dialog units of its own font, and feeds them
 * text and progress from any thread. Calls made off the dialog's thread are queued to it through
 * RunOnUi. Progress reports are thinned under a mutex, so only a new percentage, a value of 100 or
 * more, or a report 100 ms after the last one shown reaches the labels. Escape, F4 and window
 * closes are refused until Quit sets m_bQuitting. Cancel calls the cancel handler, or Quit when no
 * handler is set.
 */
#include "ui/updater/CUpdaterDlg.h"

#include "ui/toolkit/CHoverButton.h"
#include "ui/toolkit/CThemedMessageBox.h"
#include "ui/updater/CEllipsisLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QThread>

#include <algorithm>

namespace hvx {

namespace {

// Passing the size converts every byte of the string instead of stopping at the first NUL.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), text.size());
}

// ShortcutOverride is caught too, so a shortcut cannot take Escape or F4 before the KeyPress
// arrives.
bool IsSwallowedKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Escape || key == Qt::Key_F4;
}

} // namespace

CUpdaterDlg::CUpdaterDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Halvex Updater"));
    setWindowIcon(QApplication::windowIcon());

    m_group = new QGroupBox(QStringLiteral("Status"), this);
    m_cancel = new CHoverButton(QStringLiteral("Cancel"), this);
    m_progress = new QProgressBar(this);
    m_status = new CEllipsisLabel(QStringLiteral("Please wait.."), this);
    m_fileName = new QLabel(QStringLiteral("Filename : wait.."), this);
    m_fileSize = new QLabel(QStringLiteral("Filesize : wait.."), this);

    m_cancel->setObjectName(QStringLiteral("cancel1002"));
    m_progress->setObjectName(QStringLiteral("progress1003"));
    m_status->setObjectName(QStringLiteral("status1004"));
    m_fileName->setObjectName(QStringLiteral("fileName1005"));
    m_fileSize->setObjectName(QStringLiteral("fileSize1006"));

    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    // Plain text, so any markup in the reported text is shown as written.
    for (QLabel* label : {static_cast<QLabel*>(m_status), m_fileName, m_fileSize})
        label->setTextFormat(Qt::PlainText);

    // With an average character width of 6 and a height of 16, this is 320*6/4 = 480 by 73*16/8 =
    // 146 pixels.
    setFixedSize(DialogUnits(0, 0, 320, 73).size());
    m_group->setGeometry(DialogUnits(3, 2, 313, 48));
    m_cancel->setGeometry(DialogUnits(236, 56, 80, 12));
    m_progress->setGeometry(DialogUnits(8, 33, 304, 10));
    m_status->setGeometry(DialogUnits(4, 57, 229, 11));
    m_fileName->setGeometry(DialogUnits(10, 16, 143, 10));
    m_fileSize->setGeometry(DialogUnits(163, 16, 143, 10));
    for (QWidget* w : {static_cast<QWidget*>(m_progress), static_cast<QWidget*>(m_fileName),
                       static_cast<QWidget*>(m_fileSize)})
        w->raise(); // above the group box, as siblings of it

    // Centres the dialog on the primary screen's free area; with no screen, it keeps its place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
        else
            Quit();
    });
    // Keys sent to the focused Cancel button never reach keyPressEvent, so this filter swallows
    // them there.
    m_cancel->installEventFilter(this);
    // Started here so the first elapsed() in UpdateProgress measures from construction.
    m_progressClock.start();
}

QRect CUpdaterDlg::DialogUnits(int x, int y, int w, int h) const {
    const QFontMetrics metrics(font());
    // Dialog base units: the average character width and the character height.
    const int baseX = std::max(1, metrics.averageCharWidth());
    const int baseY = std::max(1, metrics.height());
    // Integer division truncates, so fractions of a pixel are dropped.
    return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
}

void CUpdaterDlg::RunOnUi(std::function<void()> task) {
    // On the dialog's own thread the task runs at once; from any other thread it runs later in the
    // dialog's event loop.
    if (QThread::currentThread() == thread())
        task();
    else
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void CUpdaterDlg::SetStatusText(const std::string& text) {
    RunOnUi([this, t = FromUtf8(text)] { m_status->setText(t); });
}

void CUpdaterDlg::SetFileNameText(const std::string& text) {
    RunOnUi([this, t = FromUtf8(text)] { m_fileName->setText(t); });
}

void CUpdaterDlg::UpdateProgress(const std::string& progress, int percent,
                                 const std::string& size) {
    {
        std::lock_guard lock(m_progressMutex);
        // Last shown 40: another 40 after 60 ms is dropped; 41, or 40 after 100 ms, is shown.
        const bool due =
            percent != m_lastPercent || percent >= 100 || m_progressClock.elapsed() >= 100;
        if (!due)
            return;
        m_lastPercent = percent;
        m_progressClock.restart();
    }
    RunOnUi([this, p = FromUtf8(progress), percent, s = FromUtf8(size)] {
        m_fileSize->setText(s);
        m_status->setText(p);
        // A percent of -5 shows as 0 and 130 as 100.
        m_progress->setValue(std::clamp(percent, 0, 100));
    });
}

void CUpdaterDlg::PostToUi(std::function<void()> task) {
    // Always queued, even on the UI thread, so the task runs only after the current handler
    // returns.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void CUpdaterDlg::ShowThreadError() {
    auto* box =
        new CThemedMessageBox(QMessageBox::Critical, windowTitle(),
                              QStringLiteral("Couldn't create thread!"), QMessageBox::Ok, this);
    // open() returns at once; the box deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CUpdaterDlg::Quit() {
    // Set before the handler runs, so any close or reject it causes is let through.
    m_bQuitting = true;
    if (m_onQuit)
        m_onQuit();
    else
        QCoreApplication::quit();
}

void CUpdaterDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F4) {
        event->accept(); // swallowed: Cancel is the only way out
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CUpdaterDlg::eventFilter(QObject* watched, QEvent* event) {
    if (IsSwallowedKey(event)) {
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CUpdaterDlg::closeEvent(QCloseEvent* event) {
    if (m_bQuitting)
        event->accept();
    else
        event->ignore(); // the window manager's close (Alt+F4) does nothing
}

void CUpdaterDlg::reject() {
    // Without quitting, reject does nothing, so no dialog path closes the window.
    if (m_bQuitting)
        QDialog::reject();
}

} // namespace hvx
