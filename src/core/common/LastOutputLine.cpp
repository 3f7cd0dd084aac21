/*
 * Finds the last non-blank character, then cuts back to the newline before it, so "ok\nfailed:
 * x\n\n" gives "failed: x".
 */
#include "core/common/LastOutputLine.h"

namespace hvx {

std::string LastOutputLine(const std::string& output) {
    const std::size_t end = output.find_last_not_of(" \t\r\n");
    if (end == std::string::npos)
        return {};
    const std::size_t newline = output.rfind('\n', end);
    const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
    return output.substr(begin, end - begin + 1);
}

} // namespace hvx
