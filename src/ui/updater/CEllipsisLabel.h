#pragma once

#include <QLabel>

namespace hvx {

// A one-line static text that, when too long for its width, is cut at a word and ends with
// an ellipsis. Line breaks in the text show as blanks; text() keeps the whole text.
class CEllipsisLabel : public QLabel {
    Q_OBJECT
public:
    explicit CEllipsisLabel(const QString& text, QWidget* parent = nullptr);

    // What the label shows in its current width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hvx
