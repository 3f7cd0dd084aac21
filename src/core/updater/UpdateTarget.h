#pragma once

#include <string>
#include <string_view>

namespace hvx {

// Where a listed file goes: the install directory joined with the listed name, unless the
// name is unsafe. Names come from the update server and are not trusted.
class UpdateTarget {
public:
    enum class Verdict {
        Ok,
        NotAFile,      // empty, or ends with "/": would name a folder, not a file
        Absolute,      // begins with "/" or "\", or with a drive such as "C:"
        ParentSegment, // has a ".." piece (pieces split at "/" and "\")
        BadCharacter,  // holds a zero byte
        Outside,       // the folder it lands in is outside the install directory (links)
    };

    // `installDir` ends with "/".
    static UpdateTarget Check(std::string_view installDir, std::string_view name);

    Verdict GetVerdict() const { return m_verdict; }
    bool IsSafe() const { return m_verdict == Verdict::Ok; }
    // The full path of the file (install directory + name), also for an unsafe name.
    const std::string& Path() const { return m_strPath; }
    // Status text for a refused name.
    std::string RefusalText(std::string_view name) const;

private:
    Verdict m_verdict = Verdict::Ok;
    std::string m_strPath;
};

} // namespace hvx
