#pragma once

#include "core/toolkit/ColorModel.h"
#include "core/toolkit/SysColors.h"

#include <optional>

namespace hvx {

// What is known about a menu item when it is drawn.
struct MenuItemState {
    bool bar = false; // an item of a menu bar (else a popup item)
    bool separator = false;
    bool selected = false;
    bool hot = false;      // bar item under the mouse
    bool inactive = false; // the menu's window is not active
    bool disabled = false;
    bool checked = false;
    bool radio = false;
    bool hasPicture = false;
    bool isDefault = false;
};

// The colours and placements a menu item is drawn with.
struct MenuItemLook {
    // Highlight or pressed rectangle: frame and fill; for a bar item it ends 4 pixels
    // short of the right edge.
    std::optional<Colorref> highlightFrame;
    Colorref highlightFill = 0;
    bool pressedBarShadow = false; // a pressed bar item casts the band shadow on its right
    // Plain background: a popup item gets the icon strip and the text area; a bar item
    // the face colour.
    Colorref iconStrip = 0;
    Colorref textArea = 0;
    Colorref separatorLine = 0;
    Colorref text = 0;
    bool boldLabel = false;
    // Check box behind a checked item's mark or picture.
    std::optional<Colorref> checkBoxFill;
    Colorref checkBoxFrame = 0;
    // The picture's silhouette (left + offset, top + offset), then the picture itself.
    std::optional<Colorref> silhouette;
    int silhouetteOffset = 0;
    bool drawPicture = false;
    int pictureOffset = 0;
    // A disabled item's picture is drawn greyed: every pixel through GreyedColour between
    // these two colours, so it keeps its drawing instead of becoming a flat grey shape.
    bool greyPicture = false;
    Colorref greyDark = 0;
    Colorref greyLight = 0;
    // A mark without a picture: radio dot or check mark, in markColour.
    bool radioMark = false;
    bool checkMark = false;
    Colorref markColour = 0;
};

MenuItemLook ComputeMenuItemLook(const SysColors& colours, const MenuItemState& st);

// A picture's pixel greyed: its brightness placed between `dark` (black) and `light`
// (white), its colour dropped.
Colorref GreyedColour(Colorref pixel, Colorref dark, Colorref light);

// Colours of the menu window frame: a dark outer line and two lines in the text-area
// colour inside it.
struct MenuFrameLook {
    Colorref outer = 0;
    Colorref inner = 0;
};
MenuFrameLook ComputeMenuFrameLook(const SysColors& colours);

} // namespace hvx
