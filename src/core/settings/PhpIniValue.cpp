/*
 * Parses a PHP.INI value the way PHP's reader takes it, and rewrites a key's line while keeping
 * whatever blanks and comment follow the value. Parse returns the value and its end offset: Read
 * keeps the value, HasComment inspects the text after the end, and Write cuts the old value off at
 * the end and puts the new one before the same tail. The string overloads build a ProfileText on
 * each call and hand it to the ProfileText overloads.
 */
#include "core/settings/PhpIniValue.h"

#include "core/config/ProfileText.h"

namespace hvx {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool OnlyBlanks(std::string_view s) {
    for (char c : s) {
        if (!IsBlank(c))
            return false;
    }
    return true;
}

// What follows a closing quote may only be blanks and a comment; anything else and PHP
// would not read the quoted text as the whole value.
bool EndsTheValue(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && IsBlank(rest[i]))
        ++i;
    return i == rest.size() || rest[i] == ';';
}

} // namespace

PhpIniValue PhpIniValue::Parse(std::string_view raw) {
    raw = raw.substr(0, raw.find('\0')); // a NUL ends the text, as in a C buffer
    std::size_t start = 0;
    while (start < raw.size() && IsBlank(raw[start]))
        ++start;
    // A quoted value counts only when its closing quote is followed by blanks and a comment at
    // most; otherwise the whole text goes to the unquoted rule, quotes included. E.g. `"a b" ; x`
    // gives value `a b` with end 5, while `"a"b` gives `"a"b`.
    if (start < raw.size() && (raw[start] == '"' || raw[start] == '\'')) {
        const char quote = raw[start];
        std::size_t i = start + 1;
        while (i < raw.size() && raw[i] != quote) {
            // Inside double quotes a backslash steps over the next character and stays in the
            // value, so `"a\"b"` gives `a\"b`; single quotes have no escape.
            if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            ++i;
        }
        if (i < raw.size() && EndsTheValue(raw.substr(i + 1)))
            return {std::string(raw.substr(start + 1, i - start - 1)), i + 1};
    }
    // The unquoted value runs to the first ';' or the end of the text, without trailing blanks;
    // e.g. ` 128M ; max` gives `128M` with end 5.
    std::size_t end = raw.find(';', start);
    if (end == std::string_view::npos)
        end = raw.size();
    while (end > start && IsBlank(raw[end - 1]))
        --end;
    if (end == start)
        return {std::string(), 0}; // no value: the blanks stay with the comment
    return {std::string(raw.substr(start, end - start)), end};
}

std::string PhpIniValue::Read(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view def) {
    return Read(ProfileText(text), section, key, def);
}

bool PhpIniValue::HasComment(std::string_view text, std::string_view section,
                             std::string_view key) {
    return HasComment(ProfileText(text), section, key);
}

bool PhpIniValue::Write(std::string& text, std::string_view section, std::string_view key,
                        std::string_view written) {
    ProfileText parsed(text);
    if (!Write(parsed, section, key, written))
        return false;
    // `text` is replaced only when the parsed copy reports a change.
    if (parsed.Changed())
        text = parsed.Text();
    return true;
}

std::string PhpIniValue::Read(const ProfileText& text, std::string_view section,
                              std::string_view key, std::string_view def) {
    const auto raw = text.RawValue(section, key);
    if (!raw)
        return std::string(def);
    return Parse(*raw).value;
}

bool PhpIniValue::HasComment(const ProfileText& text, std::string_view section,
                             std::string_view key) {
    const auto raw = text.RawValue(section, key);
    // A comment exists when anything but blanks follows the value's end; an empty value has end 0,
    // so a line holding only ` ; note` counts.
    return raw && !OnlyBlanks(raw->substr(Parse(*raw).end));
}

bool PhpIniValue::Write(ProfileText& text, std::string_view section, std::string_view key,
                        std::string_view written) {
    const auto raw = text.RawValue(section, key);
    if (!raw)
        return text.Write(section, key, written, true); // checks the names and the value
    // The profile rules check the names and the value.
    ProfileText probe({});
    // The scratch text only validates and is then dropped, so an invalid name or value returns
    // false before `text` is touched.
    if (!probe.Write(section, key, written, true))
        return false;
    std::string_view tail = raw->substr(Parse(*raw).end);
    // A tail of blanks alone is dropped, so the new line does not end in stray blanks; a tail with
    // a comment keeps the blanks before it.
    if (OnlyBlanks(tail))
        tail = {};
    // The key is written without surrounding spaces and tabs, while SetKeyLine still looks the
    // line up with `key` as passed.
    std::string keyName(key);
    while (!keyName.empty() && (keyName.front() == ' ' || keyName.front() == '\t'))
        keyName.erase(0, 1);
    while (!keyName.empty() && (keyName.back() == ' ' || keyName.back() == '\t'))
        keyName.pop_back();
    text.SetKeyLine(section, key, keyName + "=" + std::string(written) + std::string(tail));
    return true;
}

} // namespace hvx
