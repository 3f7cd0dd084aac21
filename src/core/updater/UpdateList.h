#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// One line of the update list files.ini: characters 1-9 the release number (read as by atoi),
// character 10 a separator that is skipped, the rest the file name, taken unchanged.
struct UpdateListEntry {
    int release = 0;
    std::string name;

    static UpdateListEntry Parse(std::string_view line);
};

// The lines of the list in file order: a line feed ends a line, carriage returns are dropped.
// Every line is an entry, an empty one too; a final line feed does not start another line.
std::vector<std::string> SplitUpdateListLines(std::string_view text);

// atoi: leading white space, an optional sign, then digits up to the first non-digit; no
// digits give 0. Values beyond the int range are held at its ends.
int AtoiPrefix(std::string_view text);

} // namespace hvx
