#pragma once

#include "core/toolkit/ButtonLook.h"
#include "core/toolkit/CHoverTracker.h"
#include "ui/toolkit/QtHoverHost.h"

#include <QComboBox>
#include <QImage>

namespace hvx {

// A combo box with a flat one-pixel frame and a flat drop button, highlighted while the
// mouse is over the field, its edit part or the drop button, and while the list is open.
// The list is sized for 7 items. Moving the mouse between the field and its edit part
// keeps the hover state (and the picture) as it is.
class CFlatComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kVisibleItems = 7;

    explicit CFlatComboBox(QWidget* parent = nullptr);

    bool IsHovered() const { return m_tracker.IsHovered(); }
    bool IsDropped() const { return m_dropped; }
    int HoverRepaints() const { return m_host.RepaintCount(); }
    // Width of the drop button strip at the right edge.
    int ThumbWidth() const;
    ComboFrameLook CurrentFrameLook() const;
    std::uint16_t CurrentButtonFlags() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void AttachEdit();
    void PlaceEdit();
    void AfterPositionChange();
    // Where the mouse went after leaving `from`: hands the hover over to that part first.
    void HandleLeave(QWidget* from);

    QtHoverHost m_host;
    CHoverTracker m_tracker{m_host};
    QWidget* m_attachedEdit = nullptr;
    bool m_dropped = false;
    QImage m_buffer;
};

} // namespace hvx
