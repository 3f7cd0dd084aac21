#include "core/config/ProfileStore.h"

#include "core/common/AsciiCase.h"
#include "core/common/FileReplacer.h"
#include "core/common/TextFile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace hvx {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One physical line of the file, its line end included, kept byte for byte.
struct RawLine {
    std::string_view bytes; // with its line end
    std::string_view body;  // without the line end
};

std::vector<RawLine> SplitKeepingEnds(std::string_view text) {
    std::vector<RawLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        RawLine l;
        l.bytes = text.substr(start, end - start);
        l.body = l.bytes;
        if (!l.body.empty() && l.body.back() == '\n')
            l.body.remove_suffix(1);
        if (!l.body.empty() && l.body.back() == '\r')
            l.body.remove_suffix(1);
        lines.push_back(l);
        start = end;
    }
    return lines;
}

// "[name]" with optional blanks around: the section name, trimmed.
std::optional<std::string_view> SectionName(std::string_view body) {
    std::string_view t = Trim(body);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view rawValue; // after "=", untrimmed
};

std::optional<KeyLine> ParseKeyLine(std::string_view body) {
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    KeyLine k{Trim(body.substr(0, eq)), body.substr(eq + 1)};
    if (k.key.empty())
        return std::nullopt;
    return k;
}

std::string_view UnquoteValue(std::string_view raw) {
    std::string_view v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Where a key lives in a parsed file.
struct Location {
    std::optional<std::size_t> keyLine;     // the line holding the key (first match)
    std::optional<std::size_t> sectionLine; // the header of the first section of that name
    std::size_t sectionEnd = 0;             // one past the last non-blank line of that section
};

Location Find(const std::vector<RawLine>& lines, std::string_view section, std::string_view key) {
    Location loc;
    bool inSection = false;
    bool firstSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionName(lines[i].body)) {
            inSection = EqualsNoCase(*name, section);
            firstSection = inSection && !loc.sectionLine;
            if (firstSection) {
                loc.sectionLine = i;
                loc.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (firstSection && !Trim(lines[i].body).empty())
            loc.sectionEnd = i + 1;
        if (loc.keyLine)
            continue;
        if (auto k = ParseKeyLine(lines[i].body); k && EqualsNoCase(k->key, key))
            loc.keyLine = i;
    }
    return loc;
}

bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A value that reading would change (blanks at an end, or a pair of surrounding quotes)
// is written inside one more pair of quotes, so that it reads back exactly as written.
std::string EncodeValue(std::string_view value) {
    const bool edgeBlank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    std::string out;
    out.reserve(value.size() + 2);
    if (edgeBlank || quoted)
        out += '"';
    out += value;
    if (edgeBlank || quoted)
        out += '"';
    return out;
}

std::string_view LineEndOf(const std::vector<RawLine>& lines) {
    for (const auto& l : lines) {
        if (l.bytes.size() >= 2 && l.bytes.substr(l.bytes.size() - 2) == "\r\n")
            return "\r\n";
        if (!l.bytes.empty() && l.bytes.back() == '\n')
            return "\n";
    }
    return "\n";
}

// Cuts like a fixed reader buffer, but never in the middle of a UTF-8 sequence.
std::string CutToBuffer(std::string_view v, std::size_t bufferSize) {
    const std::size_t max = bufferSize == 0 ? 0 : bufferSize - 1;
    if (v.size() <= max)
        return std::string(v);
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(v[n]) & 0xC0) == 0x80)
        --n;
    return std::string(v.substr(0, n));
}

} // namespace

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view def,
                              const std::string& path, std::size_t bufferSize) {
    std::string_view result = def;
    const auto text = ReadFileBytes(path);
    std::vector<RawLine> lines;
    if (text) {
        lines = SplitKeepingEnds(*text);
        const Location loc = Find(lines, Trim(section), Trim(key));
        if (loc.keyLine)
            result = UnquoteValue(ParseKeyLine(lines[*loc.keyLine].body)->rawValue);
    }
    // A NUL ends the text, as it would in a C buffer.
    result = result.substr(0, result.find('\0'));
    return CutToBuffer(result, bufferSize);
}

bool ApplyProfileWrite(std::string& text, std::string_view section, std::string_view key,
                       std::string_view value, bool raw) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
        HasLineBreakOrNul(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[')
        return false;

    const std::vector<RawLine> lines = SplitKeepingEnds(text);
    const Location loc = Find(lines, section, key);
    const std::string_view eol = LineEndOf(lines);
    const std::string keyLine =
        std::string(key) + "=" + (raw ? std::string(value) : EncodeValue(value));

    std::string out;
    out.reserve(text.size() + keyLine.size() + section.size() + 8);
    auto appendLine = [&](std::size_t i) {
        out += lines[i].bytes;
        if (lines[i].bytes.empty() || lines[i].bytes.back() != '\n')
            out += eol; // the old last line had no line end; the new text goes after it
    };

    if (loc.keyLine) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == *loc.keyLine) {
                out += keyLine;
                const std::string_view b = lines[i].bytes;
                out += b.substr(lines[i].body.size()); // the line's own end, if any
            } else {
                out += lines[i].bytes;
            }
        }
    } else if (loc.sectionLine) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i + 1 == loc.sectionEnd) {
                appendLine(i);
                out += keyLine;
                out += eol;
            } else {
                out += lines[i].bytes;
            }
        }
    } else {
        for (std::size_t i = 0; i < lines.size(); ++i)
            appendLine(i);
        out += "[";
        out += section;
        out += "]";
        out += eol;
        out += keyLine;
        out += eol;
    }
    text = std::move(out);
    return true;
}

std::string ReadProfileStringFromText(std::string_view text, std::string_view section,
                                      std::string_view key, std::string_view def) {
    std::string_view result = def;
    const std::vector<RawLine> lines = SplitKeepingEnds(text);
    const Location loc = Find(lines, Trim(section), Trim(key));
    if (loc.keyLine)
        result = UnquoteValue(ParseKeyLine(lines[*loc.keyLine].body)->rawValue);
    return std::string(result.substr(0, result.find('\0')));
}

std::optional<ProfileKeySpan> FindProfileKey(std::string_view text, std::string_view section,
                                             std::string_view key) {
    const std::vector<RawLine> lines = SplitKeepingEnds(text);
    const Location loc = Find(lines, Trim(section), Trim(key));
    if (!loc.keyLine)
        return std::nullopt;
    const RawLine& line = lines[*loc.keyLine];
    ProfileKeySpan span;
    span.lineStart = static_cast<std::size_t>(line.bytes.data() - text.data());
    span.valueStart = span.lineStart + line.body.find('=') + 1;
    span.lineEnd = span.lineStart + line.body.size();
    return span;
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
    std::string error;
    return WriteProfileString(section, key, value, path, error);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path, std::string& error) {
    std::string probe;
    if (!ApplyProfileWrite(probe, section, key, value)) {
        error = "invalid section or key name, or a line break in the value";
        return false;
    }
    // Read, change and replace under the file's update lock, so that two programs writing
    // different keys at once both keep their key.
    FileReplaceOptions options;
    options.newFileMode = kNewProfileFileMode;
    return CurrentFileReplacer().Update(
        path,
        [&](const std::optional<std::string>& current) {
            std::string text = current ? *current : std::string();
            ApplyProfileWrite(text, section, key, value);
            return text;
        },
        options, error);
}

bool IsProfileFlagOn(std::string_view value) {
    return !value.empty() && value.front() == 'Y';
}

bool ReadProfileFlag(std::string_view section, std::string_view key, bool def,
                     const std::string& path) {
    return IsProfileFlagOn(ReadProfileString(section, key, def ? "Y" : "N", path));
}

} // namespace hvx
