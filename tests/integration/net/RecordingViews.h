/*
 * Stands in for the monitor window in the Internet-client tests. It implements all three views and
 * keeps every status text, popup and update flag the clients set in public fields, so a test can
 * read them after the call.
 */
#pragma once

#include "core/net/DnipView.h"
#include "core/net/HalvexnetView.h"
#include "core/net/VersionCheckView.h"

#include <string>
#include <vector>

namespace hvx::test {

// The monitor window as the Internet clients see it, writing down what they show.
class RecordingMonitorView : public HalvexnetView, public DnipView, public VersionCheckView {
public:
    struct Popup {
        std::string text;
        unsigned showMs, stayMs, hideMs;
    };

    void SetHalvexnetStatus(const std::string& text) override { halvexnetStatus = text; }
    // The three unsigned arguments are stored in order as showMs, stayMs and hideMs.
    void PopupHalvexnet(const std::string& text, unsigned a, unsigned b, unsigned c) override {
        halvexnetPopups.push_back({text, a, b, c});
    }
    void SetDnipStatus(const std::string& text) override { dnipStatus = text; }
    void PopupDnip(const std::string& text, unsigned a, unsigned b, unsigned c) override {
        dnipPopups.push_back({text, a, b, c});
    }
    void PopupUpdate(const std::string& text, unsigned a, unsigned b, unsigned c) override {
        updatePopups.push_back({text, a, b, c});
    }
    void SetUpdateAvailable(bool available) override { updateAvailable = available; }
    // Returns whatever SetUpdateAvailable last stored, so a client that reads the flag back sees
    // its own earlier call.
    bool IsUpdateAvailable() const override { return updateAvailable; }
    void Quit() override { ++quits; }

    // The "(unset)" start value lets a test tell a status that was never set apart from one set to
    // empty text.
    std::string halvexnetStatus = "(unset)";
    std::string dnipStatus = "(unset)";
    std::vector<Popup> halvexnetPopups, dnipPopups, updatePopups;
    bool updateAvailable = false;
    // Counts Quit calls, so a test can check whether the client asked to quit and how often.
    int quits = 0;
};

} // namespace hvx::test
