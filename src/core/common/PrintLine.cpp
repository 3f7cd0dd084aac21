/*
 * Writes a line and its LF to a stream, flushing at once; PrintNote sends it to standard error
 * behind the program's prefix.
 */
#include "core/common/PrintLine.h"

namespace hvx {

void PrintLine(std::FILE* stream, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void PrintNote(std::string_view note) {
    std::fputs("Halvex5: ", stderr);
    PrintLine(stderr, note);
}

} // namespace hvx
