/*
 * Sorts a downloaded file by its first bytes. A file that cannot be opened, or is shorter than the
 * magic it is checked against, counts as a document.
 */
#include "core/updater/UpdateFileKind.h"

#include <fstream>

namespace hvx {

UpdateFileKind KindOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    const std::streamsize n = in.gcount();
    if (n >= 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return UpdateFileKind::Program;
    if (n >= 2 && head[0] == '#' && head[1] == '!')
        return UpdateFileKind::Program;
    return UpdateFileKind::Document;
}

} // namespace hvx
