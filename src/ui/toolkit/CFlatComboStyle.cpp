/*
 * Gives combo boxes a process-wide proxy over the Fusion style whose only change is the combo
 * popup hint.
 */
#include "ui/toolkit/CFlatComboStyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace hvx {

CFlatComboStyle::CFlatComboStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

CFlatComboStyle* CFlatComboStyle::Instance() {
    // Created once on first use and parented to the application when one exists, so it is deleted
    // with it.
    static CFlatComboStyle* instance = [] {
        auto* s = new CFlatComboStyle();
        if (qApp != nullptr)
            s->setParent(qApp);
        return s;
    }();
    return instance;
}

int CFlatComboStyle::styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w,
                               QStyleHintReturn* ret) const {
    // Returning 0 for SH_ComboBox_Popup makes combo boxes use a plain drop-down list instead of
    // the menu-like popup.
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, opt, w, ret);
}

} // namespace hvx
