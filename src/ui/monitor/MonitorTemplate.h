#pragma once

#include <array>

namespace hvx {

// Dialog template 102, the monitor window: its size and its controls' rectangles in dialog
// units, in the template's order (which is also the tab and paint order).
struct MonitorTemplate {
    enum class Kind {
        Banner,        // bitmap 130
        Separator,     // etched horizontal line
        GroupBox,      // flat group box
        CheckBox,      // flat auto check box
        Label,         // static text, left-aligned
        CentredLabel,  // static text, centred
        Button,        // push button
        DefaultButton, // default push button
    };
    struct Control {
        int id;          // control id; 0 for the controls without one
        const char* key; // the control's key in the language module's dialog 102
        Kind kind;
        int x, y, width, height;
    };

    static constexpr int kWidth = 238;
    static constexpr int kHeight = 182;
    static constexpr int kDialogId = 102;
    static constexpr int kBannerBitmap = 130;
    // The template's font: "MS Shell Dlg", 8 points.
    static constexpr int kFontPoints = 8;

    static constexpr std::array<Control, 22> kControls = {{
        {1008, "1008", Kind::Banner, 0, 0, 240, 31},
        {0, "separator", Kind::Separator, 0, 31, 239, 1},
        {1004, "1004", Kind::GroupBox, 7, 36, 225, 35},
        {1043, "1043", Kind::CheckBox, 13, 36, 69, 11},
        {0, "label.apache_state", Kind::Label, 14, 52, 38, 8},
        {1001, "1001", Kind::Label, 55, 52, 56, 9},
        {2, "2", Kind::Button, 122, 48, 50, 16},
        {3, "3", Kind::Button, 176, 48, 50, 16},
        {1005, "1005", Kind::GroupBox, 7, 74, 225, 35},
        {1044, "1044", Kind::CheckBox, 13, 74, 69, 11},
        {0, "label.mysql_state", Kind::Label, 14, 89, 38, 11},
        {1002, "1002", Kind::Label, 55, 89, 55, 12},
        {5, "5", Kind::Button, 122, 86, 50, 16},
        {6, "6", Kind::Button, 176, 86, 50, 16},
        {1006, "1006", Kind::GroupBox, 7, 110, 225, 49},
        {1003, "1003", Kind::Label, 12, 123, 160, 12},
        {8, "8", Kind::Button, 176, 120, 50, 16},
        {1009, "1009", Kind::Label, 12, 141, 160, 12},
        {9, "9", Kind::Button, 176, 138, 50, 16},
        {4, "4", Kind::Button, 7, 161, 50, 16},
        {1007, "1007", Kind::CentredLabel, 60, 165, 118, 9},
        {7, "7", Kind::DefaultButton, 182, 161, 50, 16},
    }};
};

} // namespace hvx
