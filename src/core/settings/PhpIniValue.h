#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hvx {

class ProfileText;

// A PHP.INI value the way PHP's own reader takes it from the text after a key's "=":
//  - "..." and '...' are quoted values (inside double quotes a backslash keeps the next
//    character from closing them); the quotes are not part of the value;
//  - otherwise the value ends where an unquoted ";" starts a comment, without the blanks
//    before it.
// Whatever follows the value on its line (blanks and a comment) is the line's tail, which a
// write keeps as it was.
struct PhpIniValue {
    std::string value;
    std::size_t end = 0; // offset in the text just past the value and its closing quote

    static PhpIniValue Parse(std::string_view afterEquals);

    // Reads a key of a section (sections and keys matched as the profile rules match them);
    // `def` when the file has no such key.
    static std::string Read(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view def);

    // True when the key's line has a comment after its value.
    static bool HasComment(std::string_view text, std::string_view section, std::string_view key);

    // Writes "key=<written>" in place of the key's line, followed by the old line's comment
    // (with the blanks before it) when it had one; a missing key is added to its section as
    // the profile rules add it. `written` goes into the file exactly as given. Returns false,
    // and leaves `text` alone, for an invalid section, key or value.
    static bool Write(std::string& text, std::string_view section, std::string_view key,
                      std::string_view written);

    // The same three on a text split and indexed once: a page reading or writing all its
    // keys of a large PHP.INI goes through the file once, not once per key.
    static std::string Read(const ProfileText& text, std::string_view section, std::string_view key,
                            std::string_view def);
    static bool HasComment(const ProfileText& text, std::string_view section, std::string_view key);
    static bool Write(ProfileText& text, std::string_view section, std::string_view key,
                      std::string_view written);
};

} // namespace hvx
