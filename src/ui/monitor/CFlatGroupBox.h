#pragma once

#include <QGroupBox>

namespace hvx {

// A group box drawn flat: a one-pixel frame in the shadow colour instead of the etched
// 3-D edge, and its title on the frame's top line. The title can stand at the left or at
// the right end of that line, so that a control laid over the frame's top-left corner
// (a check box) leaves it readable.
class CFlatGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit CFlatGroupBox(const QString& title, QWidget* parent = nullptr);

    // Where the title stands on the top line: Qt::AlignLeft (default) or Qt::AlignRight.
    void SetTitleSide(Qt::AlignmentFlag side);
    Qt::AlignmentFlag TitleSide() const { return m_side; }
    // The rectangle the title text takes, in widget coordinates.
    QRect TitleRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Qt::AlignmentFlag m_side = Qt::AlignLeft;
};

} // namespace hvx
