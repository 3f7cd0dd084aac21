/*
 * Reads the update list: splits its text into lines and each line into a release number and a file
 * name, with an atoi that clamps instead of overflowing.
 */
#include "core/updater/UpdateList.h"

#include <climits>

namespace hvx {

int AtoiPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\v' || text[i] == '\f' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding at INT_MAX + 1 rather than INT_MAX lets "-2147483648" negate to exactly INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // keeps going without overflow
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

UpdateListEntry UpdateListEntry::Parse(std::string_view line) {
    UpdateListEntry entry;
    // Only the first nine characters count: "000000012 app.bin" gives release 12 and name
    // "app.bin". A line of ten characters or fewer has an empty name.
    entry.release = AtoiPrefix(line.substr(0, 9));
    if (line.size() > 10)
        entry.name = std::string(line.substr(10));
    return entry;
}

std::vector<std::string> SplitUpdateListLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    bool open = false; // characters (or a dropped CR) seen since the last line feed
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            open = false;
        } else {
            open = true;
            if (c != '\r')
                current += c;
        }
    }
    // A last line without a line feed still counts, even when it held only a carriage return; that
    // then gives an empty line.
    if (open)
        lines.push_back(std::move(current));
    return lines;
}

} // namespace hvx
