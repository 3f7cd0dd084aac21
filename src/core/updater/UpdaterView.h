#pragma once

#include <functional>
#include <string>

namespace hvx {

// The updater dialog as its controller sees it. The text and progress calls may come from
// the download worker thread: implementations hand them over to the user-interface thread.
class UpdaterView {
public:
    virtual ~UpdaterView() = default;
    virtual void SetStatusText(const std::string& text) = 0;   // control 1004
    virtual void SetFileNameText(const std::string& text) = 0; // control 1005
    // In this order: file-size label (1006), status label (1004), progress bar (1003).
    virtual void UpdateProgress(const std::string& progress, int percent,
                                const std::string& size) = 0;
    // Runs `task` on the user-interface thread (soon, in posting order).
    virtual void PostToUi(std::function<void()> task) = 0;
    // User-interface thread only: the "Couldn't create thread!" message box.
    virtual void ShowThreadError() = 0;
    // User-interface thread only: ends the dialog and with it the program.
    virtual void Quit() = 0;
};

} // namespace hvx
