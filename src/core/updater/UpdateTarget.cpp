/*
 * Decides whether a file name from the update list may be written under the install directory.
 * Cheap checks on the text come first, and only a name that passes them is resolved through the
 * file system to see where its folder really lies.
 */
#include "core/updater/UpdateTarget.h"

#include <filesystem>

namespace hvx {

namespace {

namespace fs = std::filesystem;

// Splits at both "/" and "\" and matches whole pieces: "a/../b" is caught, "..cfg" and "a..b" are
// not.
bool HasParentSegment(std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        // A resolved install folder may end in an empty element from its trailing separator; the
        // inner path then only has to match the elements before it.
        if (o->empty() && std::next(o) == outer.end())
            return true; // trailing "/" of the outer folder
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

} // namespace

UpdateTarget UpdateTarget::Check(std::string_view installDir, std::string_view name) {
    UpdateTarget target;
    // Set before any check, so Path() is there for a refused name too.
    target.m_strPath = std::string(installDir) + std::string(name);
    if (name.find('\0') != std::string_view::npos) {
        target.m_verdict = Verdict::BadCharacter;
    } else if (name.empty() || name.back() == '/' || name.back() == '\\') {
        target.m_verdict = Verdict::NotAFile;
    } else if (name.front() == '/' || name.front() == '\\' ||
               (name.size() >= 2 && name[1] == ':')) {
        target.m_verdict = Verdict::Absolute;
    } else if (HasParentSegment(name)) {
        target.m_verdict = Verdict::ParentSegment;
    } else {
        // Follow links: the folder the file lands in must still be inside the install folder.
        std::error_code ec;
        const fs::path base = fs::weakly_canonical(fs::path(std::string(installDir)), ec);
        const fs::path folder =
            ec ? fs::path() : fs::weakly_canonical(fs::path(target.m_strPath).parent_path(), ec);
        if (ec || !IsWithin(folder, base))
            target.m_verdict = Verdict::Outside;
    }
    return target;
}

std::string UpdateTarget::RefusalText(std::string_view name) const {
    const std::string quoted = "\"" + std::string(name) + "\"";
    switch (m_verdict) {
    case Verdict::Ok:
        return {};
    case Verdict::NotAFile:
        return "Update refused: " + quoted + " is not a file name.";
    case Verdict::Absolute:
    case Verdict::ParentSegment:
    case Verdict::Outside:
        return "Update refused: " + quoted + " lies outside the install folder.";
    case Verdict::BadCharacter:
        return "Update refused: the file name holds a zero byte.";
    }
    return {};
}

} // namespace hvx
