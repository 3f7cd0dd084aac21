#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace hvx {

// What a page has to tell the user after reading or writing its files: problems (a file
// that could not be read or written, with the reason) and notes (a file that changed on
// disk while the sheet was open).
struct SettingsReport {
    std::vector<std::string> problems;
    std::vector<std::string> notes;

    bool Empty() const { return problems.empty() && notes.empty(); }
    // Adds the other report's lines; a line already present (three pages share
    // Halvex5.ini) is told once.
    void Append(const SettingsReport& other) {
        for (const std::string& p : other.problems) {
            if (std::find(problems.begin(), problems.end(), p) == problems.end())
                problems.push_back(p);
        }
        for (const std::string& n : other.notes) {
            if (std::find(notes.begin(), notes.end(), n) == notes.end())
                notes.push_back(n);
        }
    }
};

// The model behind one page of the settings sheet: it reads its files when the sheet
// opens and writes them when the sheet closes, whichever way it is closed. When a file
// changed on disk after Load (a hand edit made while the sheet was open), Save writes only
// the values the user changed on the page, so the hand edit survives.
class SettingsPageModel {
public:
    virtual ~SettingsPageModel() = default;
    virtual SettingsReport Load() = 0;
    virtual SettingsReport Save() = 0;
};

} // namespace hvx
