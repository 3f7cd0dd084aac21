#pragma once

#include <QString>

namespace hvx {

class LangModule;

// A dialog text of the language module, or of the built-in texts when the module lacks it.
QString DialogText(const LangModule& texts, unsigned dialogId, const char* key);
// A string-table text of the language module (built-in when it lacks it).
QString StringText(const LangModule& texts, unsigned id);

// What a folder or file chooser gives a page: the path with forward slashes between
// double quotes, or empty when nothing was chosen.
QString QuotedChoice(const QString& path);

} // namespace hvx
