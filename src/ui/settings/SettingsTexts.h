#pragma once

#include <QString>

#include <initializer_list>

class QGridLayout;

namespace hvx {

class LangModule;

// A dialog text of the language module, or of the built-in texts when the module lacks it.
QString DialogText(const LangModule& texts, unsigned dialogId, const char* key);
// A string-table text of the language module (built-in when it lacks it).
QString StringText(const LangModule& texts, unsigned id);

// What a folder or file chooser gives a page: the path with forward slashes between
// double quotes, or empty when nothing was chosen.
QString QuotedChoice(const QString& path);

// Gives the label column (0) of several grids one width, the widest label's, so that the
// fields of stacked groups line up.
void AlignLabelColumns(std::initializer_list<QGridLayout*> grids);

} // namespace hvx
