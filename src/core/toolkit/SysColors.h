#pragma once

#include "core/toolkit/ColorModel.h"

namespace hvx {

// The desktop's system colours that every flat control derives its look from.
struct SysColors {
    Colorref highlight;  // selection / highlight background
    Colorref btnFace;    // face of push buttons and dialogs
    Colorref btnShadow;  // light shadow edge of 3-D elements
    Colorref dkShadow3d; // dark shadow edge of 3-D elements
    Colorref btnText;    // text on push buttons
    Colorref grayText;   // disabled text
    Colorref window;     // background of edit fields and lists
    Colorref menuText;   // text of menu items
};

// A fixed, classic set of system colours: used where no desktop palette is at hand.
constexpr SysColors ClassicSysColors() {
    return SysColors{MakeRgb(49, 106, 197),  MakeRgb(236, 233, 216), MakeRgb(172, 168, 153),
                     MakeRgb(113, 111, 100), MakeRgb(0, 0, 0),       MakeRgb(172, 168, 153),
                     MakeRgb(255, 255, 255), MakeRgb(0, 0, 0)};
}

} // namespace hvx
