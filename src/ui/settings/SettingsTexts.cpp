#include "ui/settings/SettingsTexts.h"

#include "core/lang/LangModule.h"

namespace hvx {

QString DialogText(const LangModule& texts, unsigned dialogId, const char* key) {
    std::string text = texts.DialogText(dialogId, key);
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
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QLatin1Char('"') + p + QLatin1Char('"');
}

} // namespace hvx
