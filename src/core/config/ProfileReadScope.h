#pragma once

#include <memory>
#include <optional>
#include <string>

namespace hvx {

class ProfileText;

// While an object of this class lives, ReadProfileString and ReadProfileFlag of its file on
// the thread that made it come from one read of the file, split and indexed once, instead of
// opening the file for every key: the monitor's start-up steps read two dozen keys of
// Halvex5.ini. A WriteProfileString of the file on that thread makes the next read take the
// file afresh, so a step reads what an earlier step wrote. Other threads and other files
// read as always. Scopes do not nest: an inner one makes the outer one inactive until it
// ends.
class ProfileReadScope {
public:
    explicit ProfileReadScope(std::string path);
    ~ProfileReadScope();
    ProfileReadScope(const ProfileReadScope&) = delete;
    ProfileReadScope& operator=(const ProfileReadScope&) = delete;

    // The active scope's index of `path` on this thread (read now when not yet read or
    // written since); null when no scope of that file is active or the file cannot be read.
    static const ProfileText* TextOf(const std::string& path);
    // Called after a write of `path`: the next read takes the file afresh.
    static void Written(const std::string& path);

private:
    std::string m_path;
    std::optional<std::string> m_bytes; // the file's text once read
    std::unique_ptr<ProfileText> m_text;
    bool m_read = false;
    ProfileReadScope* m_outer = nullptr;
};

} // namespace hvx
