/*
 * Turns the system colours and a menu item's state into the colours and placements it is drawn
 * with, nearly all derived through HlsAdjust from the face or highlight colour.
 * ComputeMenuItemLook fills the background, highlight and text fields for every item, then returns
 * early for bar items and separators, so only popup items get check box, picture and mark fields.
 * ComputeMenuFrameLook reuses the popup text-area colour for the frame's inner lines.
 */
#include "core/toolkit/MenuItemLook.h"

namespace hvx {

MenuItemLook ComputeMenuItemLook(const SysColors& c, const MenuItemState& st) {
    MenuItemLook look;
    look.iconStrip = HlsAdjust(c.btnFace, 20, 0);
    look.textArea = st.bar ? c.btnFace : HlsAdjust(c.btnFace, 75, 0);
    look.separatorLine = HlsAdjust(c.btnFace, -18, 0);

    // A pressed bar item gets a dark frame and a lighter face fill instead of the highlight
    // colours.
    if (st.bar && st.selected) {
        look.highlightFrame = c.dkShadow3d;
        look.highlightFill = HlsAdjust(c.btnFace, 20, 0);
        look.pressedBarShadow = true;
    } else if ((!st.bar && st.selected) || (st.bar && st.hot && !st.inactive)) {
        look.highlightFrame = c.highlight;
        look.highlightFill =
            st.disabled ? HlsAdjust(c.btnFace, 73, 0) : HlsAdjust(c.highlight, 70, -57);
    }

    if (st.inactive)
        look.text = c.btnShadow;
    else if (st.disabled)
        look.text = HlsAdjust(c.btnFace, -18, 0);
    else
        look.text = c.menuText;
    look.boldLabel = !st.bar && st.isDefault;

    if (st.bar || st.separator)
        return look;

    Colorref box = 0;
    if (st.checked) {
        if (st.disabled)
            box = HlsAdjust(c.btnFace, 73, 0);
        else if (st.selected)
            box = HlsAdjust(c.highlight, 50, -50);
        else
            box = HlsAdjust(c.highlight, 70, -57);
        look.checkBoxFill = box;
        look.checkBoxFrame = c.highlight;
    }
    if (st.hasPicture) {
        if (st.disabled) {
            // Greyed in place: a grey silhouette alone reads as a solid block.
            look.greyPicture = true;
            look.greyDark = HlsAdjust(c.btnFace, -40, 0);
            look.greyLight = HlsAdjust(c.btnFace, 60, 0);
        } else if (st.selected && !st.checked) {
            look.silhouette = HlsAdjust(c.highlight, 50, -66);
            look.silhouetteOffset = 4;
        }
        look.drawPicture = true;
        // A selected, unchecked, enabled picture sits at 2 against a silhouette at 4, so the
        // silhouette shows 2 pixels down and right of it; otherwise the picture sits at 3.
        look.pictureOffset = (st.selected && !st.checked && !st.disabled) ? 2 : 3;
    } else if (st.checked) {
        look.radioMark = st.radio;
        look.checkMark = !st.radio;
        // The radio dot greys out when disabled; the check mark keeps the menu text colour.
        look.markColour = (st.radio && st.disabled) ? HlsAdjust(c.btnFace, -27, 0) : c.menuText;
    }
    return look;
}

Colorref GreyedColour(Colorref pixel, Colorref dark, Colorref light) {
    // Brightness with the usual weights of red, green and blue (0 to 255).
    const int lum = (RedOf(pixel) * 299 + GreenOf(pixel) * 587 + BlueOf(pixel) * 114) / 1000;
    // Example: lum 76 with dark 0 and light 255 gives 0 + 255 * 76 / 255 = 76; a white pixel (lum
    // 255) gives light, a black one dark.
    const auto mix = [lum](int d, int l) {
        return static_cast<std::uint8_t>(d + (l - d) * lum / 255);
    };
    return MakeRgb(mix(RedOf(dark), RedOf(light)), mix(GreenOf(dark), GreenOf(light)),
                   mix(BlueOf(dark), BlueOf(light)));
}

MenuFrameLook ComputeMenuFrameLook(const SysColors& c) {
    return MenuFrameLook{c.dkShadow3d, HlsAdjust(c.btnFace, 75, 0)};
}

} // namespace hvx
