/*
 * Helpers shared by the settings pages: text lookup that falls back to the built-in language
 * module, quoting of chosen paths, and one label width across several grids.
 */
#include "ui/settings/SettingsTexts.h"

#include "core/lang/LangModule.h"

#include <QGridLayout>
#include <QWidget>

namespace hvx {

QString DialogText(const LangModule& texts, unsigned dialogId, const char* key) {
    std::string text = texts.DialogText(dialogId, key);
    // An empty text counts as missing, so an entry set to empty in the module also falls back.
    if (text.empty())
        text = LangModule::BuiltIn().DialogText(dialogId, key);
    return QString::fromStdString(text);
}

QString StringText(const LangModule& texts, unsigned id) {
    std::string text = texts.String(id);
    if (text.empty())
        text = LangModule::BuiltIn().String(id);
    return QString::fromStdString(text);
}

QString QuotedChoice(const QString& path) {
    if (path.isEmpty())
        return {};
    QString p = path;
    // For example C:\php\ext becomes "C:/php/ext", quotes included.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QLatin1Char('"') + p + QLatin1Char('"');
}

void AlignLabelColumns(std::initializer_list<QGridLayout*> grids) {
    int width = 0;
    for (QGridLayout* grid : grids) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem* item = grid->itemAtPosition(row, 0);
            if (item && item->widget())
                width = qMax(width, item->widget()->sizeHint().width());
        }
    }
    // A second pass, once the widest label of all grids is known; cells without a widget add
    // nothing to the width.
    for (QGridLayout* grid : grids)
        grid->setColumnMinimumWidth(0, width);
}

} // namespace hvx
