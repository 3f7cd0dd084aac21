#pragma once

#include "core/common/MessageSink.h"
#include "core/monitor/MonitorServer.h"
#include "core/monitor/TrayStatus.h"
#include "core/servers/ServerState.h"

#include <cstdint>
#include <string>

namespace hvx {

// The three notifier popups of the status window.
enum class MonitorNotifier { Halvexnet, Dnip, Update };

// How the notifiers look: skin bitmap, fonts, colours and the text area.
struct NotifierLook {
    int skinBitmap = 181;        // "<id>.png" of the bundle's icons, 180 x 100
    bool transparentKey = false; // no colour is see-through: the window is the whole rectangle
    std::string fontFace = "Arial";
    int pointSizeTenths = 90;             // 9 points
    int normalStyle = 0;                  // bit 0 bold, bit 1 italic, bit 2 underline
    int hoverStyle = 4;                   // underlined under the mouse
    std::uint32_t normalColor = 0x000000; // 0xRRGGBB
    std::uint32_t hoverColor = 0x0000C8;  // RGB(0, 0, 200)
    // Text area inside the skin: from (left, top) to (skin width - rightInset,
    // skin height - bottomInset).
    int textLeft = 11;
    int textTop = 20;
    int textRightInset = 10;
    int textBottomInset = 10;
};

// What the monitor controller shows. The Qt status window implements it; the headless
// monitor implements it without windows (it logs instead); tests record the calls.
// Every call comes on the user-interface thread.
class MonitorView : public MessageSink {
public:
    // Window caption (string 104).
    virtual void SetWindowTitle(const std::string& text) = 0;
    // What a server's panel shows: its state (as `text`, in the program's language), its
    // two buttons' captions, whether each can be used now, and its service-mode check box.
    virtual void ShowServerState(MonitorServer server, ServerState state,
                                 const std::string& text) = 0;
    virtual void SetServerButtons(MonitorServer server, const std::string& startStop,
                                  const std::string& restart) = 0;
    virtual void EnableStartStop(MonitorServer server, bool enabled) = 0;
    virtual void EnableRestart(MonitorServer server, bool enabled) = 0;
    virtual void ShowServiceMode(MonitorServer server, bool on) = 0;
    virtual void EnableServiceMode(MonitorServer server, bool enabled) = 0;
    // Why the service-mode check box cannot be used (shown under the mouse); empty: none.
    virtual void SetServiceModeTip(MonitorServer server, const std::string& tip) {
        (void)server;
        (void)tip;
    }
    // A DDNS account's status line, and the program's version ("Ver:...").
    virtual void ShowAccountStatus(MonitorAccount account, const std::string& text) = 0;
    virtual void ShowVersion(const std::string& text) = 0;

    // The window: shown (and raised), hidden to the tray, or minimised when there is no
    // tray to come back from.
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual void MinimizeWindow() = 0;

    // The tray icon with the program icon and the tooltip; the balloon appears once, for
    // `balloonSeconds`. False when no tray is available now (the controller tries again).
    virtual bool AddTrayIcon(const std::string& tooltip, const std::string& balloonTitle,
                             const std::string& balloonText, int balloonSeconds) = 0;
    virtual void RemoveTrayIcon() = 0;
    // The tray icon's badge over the program icon and its tooltip, sent whenever either
    // changes (also before the icon is added: a view keeps them for it).
    virtual void ShowTrayStatus(TrayBadge badge, const std::string& tooltip) {
        (void)badge;
        (void)tooltip;
    }

    // The notifiers are made once with this look, then popped up with a text and the
    // appear / stay / disappear times.
    virtual void CreateNotifiers(const NotifierLook& look) = 0;
    virtual void PopupNotifier(MonitorNotifier which, const std::string& text, unsigned showMs,
                               unsigned stayMs, unsigned hideMs) = 0;

    // Commands 4 and 132: the settings sheet at `page` (0 the basic page), modal.
    virtual void OpenSettingsSheet(int page) = 0;
    // Command 189: the PHP extension dialog, modal.
    virtual void OpenPhpExtensions() = 0;

    // Ends the event loop with `exitCode`. The controller has already run its shutdown.
    virtual void Quit(int exitCode) = 0;

    // A question with Yes and No buttons (caption, text); true for Yes. A view with no one
    // to ask answers No.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) {
        (void)caption;
        (void)text;
        return false;
    }

    // A failure the command line asked for and repeats to its user itself: a window
    // shows no box for it (nobody at the desktop is waiting for one); a log may keep it.
    virtual void NoteFailure(const std::string& text) { (void)text; }
};

} // namespace hvx
