#pragma once

#include "core/updater/UpdaterView.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <mutex>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace hvx {

class CEllipsisLabel;

// The updater's dialog (template 102): a "Status" group with the file-name and file-size
// labels and the progress bar, the status line and the Cancel button. It only shows what
// the controller says and hands Cancel on; neither Escape nor Alt+F4 closes it.
class CUpdaterDlg : public QDialog, public UpdaterView {
    Q_OBJECT
public:
    explicit CUpdaterDlg(QWidget* parent = nullptr);

    // What Cancel does (the controller's Cancel); what Quit does (default: end the
    // application's event loop).
    void SetCancelHandler(std::function<void()> handler) { m_onCancel = std::move(handler); }
    void SetQuitHandler(std::function<void()> handler) { m_onQuit = std::move(handler); }

    // UpdaterView; the text and progress calls may come from the worker thread.
    void SetStatusText(const std::string& text) override;
    void SetFileNameText(const std::string& text) override;
    void UpdateProgress(const std::string& progress, int percent, const std::string& size) override;
    void PostToUi(std::function<void()> task) override;
    void ShowThreadError() override;
    void Quit() override;

    QPushButton* CancelButton() const { return m_cancel; }
    QProgressBar* ProgressBar() const { return m_progress; }
    CEllipsisLabel* StatusLabel() const { return m_status; }
    QLabel* FileNameLabel() const { return m_fileName; }
    QLabel* FileSizeLabel() const { return m_fileSize; }
    QGroupBox* StatusGroup() const { return m_group; }
    // Pixels of a rectangle given in dialog units of this dialog's font.
    QRect DialogUnits(int x, int y, int w, int h) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RunOnUi(std::function<void()> task);

    QGroupBox* m_group = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    CEllipsisLabel* m_status = nullptr;
    QLabel* m_fileName = nullptr;
    QLabel* m_fileSize = nullptr;
    std::function<void()> m_onCancel;
    std::function<void()> m_onQuit;
    bool m_bQuitting = false;

    // Progress reports come much faster than a person can read; the worker passes one on
    // when the percentage changes, at the end of a file, or every 100 ms.
    std::mutex m_progressMutex;
    QElapsedTimer m_progressClock;
    int m_lastPercent = -1;
};

} // namespace hvx
