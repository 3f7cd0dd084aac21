/*
 * Resolves a command line's program path to an existing file. It tries the path itself, then the
 * same name without a trailing ".exe", then a case-insensitive scan of the folder for either name.
 * With no match the path comes back as given.
 */
#include "core/updater/ProgramFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace hvx {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

std::string ResolveProgramFile(const std::string& path) {
    const fs::path full(path);
    if (IsFile(full))
        return path;
    const std::string name = full.filename().string();
    // Requiring more than four characters keeps a name of just ".exe" from yielding an empty stem.
    // The suffix test ignores case, so "Setup.EXE" gives the stem "Setup".
    const bool hasExe = name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".exe";
    const std::string stem = hasExe ? name.substr(0, name.size() - 4) : name;
    if (hasExe) {
        const fs::path bare = full.parent_path() / stem;
        if (IsFile(bare))
            return bare.string();
    }
    // Letter case: first the name as written, then without ".exe".
    const fs::path folder = full.parent_path().empty() ? fs::path(".") : full.parent_path();
    std::error_code ec;
    std::string exact, bare;
    // The scan stops at the first iteration error. Only the first match of each kind is kept, and
    // an exact-name match wins over a stem match.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (!IsFile(it->path()))
            continue;
        if (exact.empty() && Lower(candidate) == Lower(name))
            exact = it->path().string();
        else if (hasExe && bare.empty() && Lower(candidate) == Lower(stem))
            bare = it->path().string();
    }
    if (!exact.empty())
        return exact;
    if (!bare.empty())
        return bare;
    return path;
}

} // namespace hvx
