#pragma once

#include <QProxyStyle>

namespace hvx {

// The combo box's own style: the list opens below the field and is sized by the
// combo's visible item count, instead of a menu-like popup over the field.
class CFlatComboStyle : public QProxyStyle {
    Q_OBJECT
public:
    CFlatComboStyle();
    static CFlatComboStyle* Instance();

    int styleHint(StyleHint hint, const QStyleOption* opt = nullptr, const QWidget* w = nullptr,
                  QStyleHintReturn* ret = nullptr) const override;
};

} // namespace hvx
