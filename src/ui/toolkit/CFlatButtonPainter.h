#pragma once

#include "core/toolkit/ButtonLook.h"
#include "core/toolkit/SysColors.h"
#include "ui/toolkit/RectPainting.h"

#include <QPainter>

#include <cstdint>

namespace hvx {

// Paints the flat drop button of a combo box: a flat face, a highlight frame and fill
// when hot or pushed, and the 4-line down arrow.
class CFlatButtonPainter {
public:
    CFlatButtonPainter(const EdgeRect& rect, std::uint16_t flags, const SysColors& colours)
        : m_rect(rect), m_flags(flags), m_colours(colours) {}
    virtual ~CFlatButtonPainter() = default;

    // Flags 0 means the stored flags.
    virtual void Draw(QPainter& p, std::uint16_t flags = 0) const;

    std::uint16_t Flags() const { return m_flags; }
    const EdgeRect& Rect() const { return m_rect; }

private:
    EdgeRect m_rect;
    std::uint16_t m_flags;
    SysColors m_colours;
};

} // namespace hvx
