#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hvx {

// A profile file's text split once into lines, with every section and key indexed, for a
// page that reads many keys and writes many keys of one large file (PHP.INI runs to
// megabytes). Reads and writes follow the rules of ReadProfileStringFromText and
// ApplyProfileWrite exactly, and a series of writes yields the very bytes that applying them
// one after the other to the text would: written lines replace the key's line (its line end
// kept), keys new to a section follow the section's last non-blank line in the order they
// were written, sections new to the file follow the end. Text() builds the result in one
// pass. The text given to the constructor must outlive this object.
class ProfileText {
public:
    explicit ProfileText(std::string_view text);

    // The text after the key's "=" up to its line end, untrimmed; nothing for a missing key.
    std::optional<std::string_view> RawValue(std::string_view section, std::string_view key) const;

    // The value as ReadProfileStringFromText reads it.
    std::string Read(std::string_view section, std::string_view key, std::string_view def) const;

    // Writes "key=<value>" as ApplyProfileWrite does (protective quotes unless `raw`).
    // Returns false, and changes nothing, for an invalid section, key or value.
    bool Write(std::string_view section, std::string_view key, std::string_view value,
               bool raw = false);

    // Puts `line` (a whole line without its end) where the key's line is, or adds it the way
    // a new key is added. The line must hold the same key before its "="; Write checks that.
    // A line equal to the one already there changes nothing.
    void SetKeyLine(std::string_view section, std::string_view key, std::string line);

    // True once a write changed a byte.
    bool Changed() const { return m_changed; }

    // The text with every write applied.
    std::string Text() const;

private:
    struct NoCaseHash {
        std::size_t operator()(std::string_view s) const noexcept;
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    template <class T>
    using NoCaseMap = std::unordered_map<std::string_view, T, NoCaseHash, NoCaseEqual>;
    // A key of a section: one table for the whole file, sized once from its line count.
    struct SectionKey {
        std::size_t section;
        std::string_view key;
    };
    struct SectionKeyHash {
        std::size_t operator()(const SectionKey& k) const noexcept;
    };
    struct SectionKeyEqual {
        bool operator()(const SectionKey& a, const SectionKey& b) const noexcept;
    };

    // A line of the file, or one a write added.
    struct Line {
        std::string_view bytes; // an original line with its end; empty for an added one
        std::string_view body;  // without the line end
        std::optional<std::string> replaced;
        std::string_view Current() const { return replaced ? std::string_view(*replaced) : body; }
    };
    struct Section {
        std::string_view name;          // as first seen (or written, for a new section)
        std::size_t anchor = 0;         // the line new keys follow (the header or its last line)
        std::vector<std::size_t> added; // lines added after the anchor, in order
        bool isNew = false;             // a section this object appends at the end
    };

    // Index into m_sections of the section, added at the end when the text has none.
    std::size_t SectionFor(std::string_view section);

    std::string_view m_text;
    std::string_view m_eol;
    std::vector<Line> m_lines; // the file's lines, then the added ones
    std::size_t m_originalLines = 0;
    std::deque<std::string> m_names;       // owned names of added sections and keys
    NoCaseMap<std::size_t> m_sectionIndex; // index into m_sections
    std::deque<Section> m_sections;        // stable while sections are added
    // The first line of each key in every section of a name.
    std::unordered_map<SectionKey, std::size_t, SectionKeyHash, SectionKeyEqual> m_keys;
    std::vector<std::size_t> m_newSections;      // in the order they were added
    std::vector<std::size_t> m_anchoredSections; // sections of the file that got new keys
    bool m_changed = false;
};

} // namespace hvx
