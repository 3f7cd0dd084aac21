#pragma once

#include <QLabel>

namespace hvx {

// A one-line static text that, when too long for its width, is cut at a word and ends with
// an ellipsis. Line breaks in the text show as blanks; text() keeps the whole text, and the
// mouse resting on a cut text shows it whole as a tool tip, so no reason is lost.
class CEllipsisLabel : public QLabel {
    Q_OBJECT
public:
    explicit CEllipsisLabel(const QString& text, QWidget* parent = nullptr);

    // What the label shows in its current width.
    QString ShownText() const;
    // The whole text (line breaks as blanks) when it is cut, else empty: the tool tip.
    QString CutAwayToolTip() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hvx
