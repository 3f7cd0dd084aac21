/*
 * Splits a profile text into lines once and indexes each section name and each key without regard
 * to ASCII case, so a read goes straight to its line. Writes store a replacement on a key's line,
 * or append a new Line, and never touch the original bytes. The constructor fills m_lines,
 * m_sections, m_sectionIndex and m_keys. Write checks its input and builds the key line;
 * SetKeyLine then stores it, creating the section through SectionFor when needed. Text walks the
 * original lines once, puts added keys after each section's anchor, and appends new sections at
 * the end.
 */
#include "core/config/ProfileText.h"

#include "core/common/AsciiCase.h"
#include "core/common/StripQuotes.h"

#include <algorithm>
#include <cstring>

namespace hvx {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    // A trailing '\r' is stripped as well, so a value read from a CRLF line never carries it.
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "[name]" with optional blanks around: the section name, trimmed.
std::optional<std::string_view> SectionName(std::string_view body) {
    std::string_view t = Trim(body);
    // The name runs to the first ']', so "[a]b]" gives "a". A line with no ']' is not a header.
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// The key of a "key=value" line, trimmed; empty when the line holds none.
std::string_view KeyOf(std::string_view body) {
    // Only the first '=' splits the line, so "a=b=c" has the key "a". A line like "=x" has an
    // empty key, which the constructor does not index.
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos)
        return {};
    return Trim(body.substr(0, eq));
}

std::string_view UnquoteValue(std::string_view raw) {
    return StripQuotes(Trim(raw), QuoteMarks::DoubleOrSingle);
}

bool HasLineBreakOrNul(std::string_view s) {
    // The length 3 puts the NUL into the set; a plain literal would end before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A value that reading would change (blanks at an end, or a pair of surrounding quotes)
// is written inside one more pair of quotes, so that it reads back exactly as written.
std::string EncodeValue(std::string_view value) {
    const bool edgeBlank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    // A size change means the value has a pair of surrounding quotes, so "a" is written as ""a"",
    // and reading strips one pair back off.
    const bool quoted = StripQuotes(value, QuoteMarks::DoubleOrSingle).size() != value.size();
    std::string out;
    out.reserve(value.size() + 2);
    if (edgeBlank || quoted)
        out += '"';
    out += value;
    if (edgeBlank || quoted)
        out += '"';
    return out;
}

bool EndsWithNewline(std::string_view bytes) {
    return !bytes.empty() && bytes.back() == '\n';
}

} // namespace

namespace {

std::size_t HashNoCase(std::string_view s, std::size_t h) {
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Only ASCII A to Z are lowercased, which matches EqualsNoCase, so names equal without
        // regard to case hash alike.
        h = (h ^ (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u)) * 1099511628211ull;
    }
    return h;
}

} // namespace

std::size_t ProfileText::NoCaseHash::operator()(std::string_view s) const noexcept {
    return HashNoCase(s, 14695981039346656037ull);
}

std::size_t ProfileText::SectionKeyHash::operator()(const SectionKey& k) const noexcept {
    // The section index is mixed into the start value, so one key in two sections hashes apart.
    return HashNoCase(k.key, 14695981039346656037ull ^ (k.section * 0x9E3779B97F4A7C15ull));
}

bool ProfileText::SectionKeyEqual::operator()(const SectionKey& a,
                                              const SectionKey& b) const noexcept {
    // Sections are compared by index, so repeated headers of one name share one key set.
    return a.section == b.section && EqualsNoCase(a.key, b.key);
}

bool ProfileText::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return EqualsNoCase(a, b);
}

ProfileText::ProfileText(std::string_view text) : m_text(text), m_eol("\n") {
    // The count is one more than the number of '\n', which covers a last line without an end, so
    // the vector does not grow while parsing.
    const std::size_t lineCount =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    m_lines.reserve(lineCount);
    m_keys.reserve(lineCount);
    bool eolFound = false;
    Section* current = nullptr;
    std::size_t currentIndex = 0;
    bool currentIsFirst = false;
    std::size_t start = 0;
    // A text ending in '\n' gives no empty trailing Line, and an empty text gives no lines at all.
    while (start < text.size()) {
        const void* nl = std::memchr(text.data() + start, '\n', text.size() - start);
        const std::size_t end =
            nl == nullptr
                ? text.size()
                : static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1;
        Line line;
        line.bytes = text.substr(start, end - start);
        line.body = line.bytes;
        // First "\n" is removed, then one "\r", so "a=b\r\n" has the body "a=b".
        if (!line.body.empty() && line.body.back() == '\n')
            line.body.remove_suffix(1);
        if (!line.body.empty() && line.body.back() == '\r')
            line.body.remove_suffix(1);
        if (!eolFound && EndsWithNewline(line.bytes)) {
            eolFound = true;
            // The first line that ends fixes m_eol for every added line: 2 end bytes means "\r\n".
            // A text with no '\n' keeps "\n".
            m_eol = line.bytes.size() - line.body.size() == 2 ? "\r\n" : "\n";
        }
        const std::size_t index = m_lines.size();
        m_lines.push_back(line);
        start = end;

        // Index as reading finds: the first line of a key in any section of the name, and
        // the end of the first section of each name.
        const std::string_view body = line.body;
        const std::size_t lead = body.find_first_not_of(" \t");
        if (lead != std::string_view::npos && body[lead] == '[') {
            if (auto name = SectionName(body)) {
                // A repeated name keeps the first spelling and index, so "[A]" and a later "[a]"
                // share one Section.
                auto [it, inserted] = m_sectionIndex.try_emplace(*name, m_sections.size());
                if (inserted) {
                    Section& added = m_sections.emplace_back();
                    added.name = *name;
                    added.anchor = index;
                }
                current = &m_sections[it->second];
                currentIndex = it->second;
                currentIsFirst = inserted;
                // A header line is never indexed as a key, even when it holds '='.
                continue;
            }
        }
        // Lines before the first header belong to no section and are not indexed.
        if (current == nullptr)
            continue;
        if (currentIsFirst && !Trim(body).empty())
            current->anchor = index;
        if (const std::string_view key = KeyOf(body); !key.empty())
            m_keys.try_emplace(SectionKey{currentIndex, key}, index);
    }
    // Lines past this count are added by writes and are emitted only through a Section's added
    // list.
    m_originalLines = m_lines.size();
}

std::optional<std::string_view> ProfileText::RawValue(std::string_view section,
                                                      std::string_view key) const {
    const auto s = m_sectionIndex.find(Trim(section));
    if (s == m_sectionIndex.end())
        return std::nullopt;
    const auto k = m_keys.find(SectionKey{s->second, Trim(key)});
    if (k == m_keys.end())
        return std::nullopt;
    const std::string_view body = m_lines[k->second].Current();
    // The value is everything after the first '=', untrimmed: "k = v " gives " v ".
    return body.substr(body.find('=') + 1);
}

std::string ProfileText::Read(std::string_view section, std::string_view key,
                              std::string_view def) const {
    const auto raw = RawValue(section, key);
    std::string_view result = raw ? UnquoteValue(*raw) : def;
    // The result is cut at the first NUL, whether it came from the file or from def.
    return std::string(result.substr(0, result.find('\0')));
}

bool ProfileText::Write(std::string_view section, std::string_view key, std::string_view value,
                        bool raw) {
    section = Trim(section);
    key = Trim(key);
    // These checks reject names that would not read back. A ']' would end the header early, an '='
    // in the key would move the split, and a key starting with '[' would parse as a header. A line
    // break or NUL would split the line.
    if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
        HasLineBreakOrNul(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[')
        return false;
    SetKeyLine(section, key,
               std::string(key) + "=" + (raw ? std::string(value) : EncodeValue(value)));
    return true;
}

std::size_t ProfileText::SectionFor(std::string_view section) {
    section = Trim(section);
    if (auto it = m_sectionIndex.find(section); it != m_sectionIndex.end())
        return it->second;
    const std::size_t index = m_sections.size();
    Section& added = m_sections.emplace_back();
    // The name is copied into the deque m_names, whose elements stay in place, so the views in
    // Section and m_sectionIndex stay valid.
    added.name = m_names.emplace_back(section);
    added.isNew = true;
    m_sectionIndex.emplace(added.name, index);
    m_newSections.push_back(index);
    return index;
}

void ProfileText::SetKeyLine(std::string_view section, std::string_view key, std::string line) {
    const std::size_t secIndex = SectionFor(section);
    Section& sec = m_sections[secIndex];
    key = Trim(key);
    // Any existing key, from the file or added earlier, is replaced on its first line.
    if (auto k = m_keys.find(SectionKey{secIndex, key}); k != m_keys.end()) {
        Line& existing = m_lines[k->second];
        // Writing back the current text leaves m_changed as it was.
        if (existing.Current() == line)
            return;
        existing.replaced = std::move(line);
        m_changed = true;
        return;
    }
    // A file section is listed once, on its first added key. Sections created here are emitted
    // from m_newSections instead.
    if (!sec.isNew && sec.added.empty())
        m_anchoredSections.push_back(secIndex);
    const std::size_t index = m_lines.size();
    Line& added = m_lines.emplace_back();
    added.replaced = std::move(line);
    sec.added.push_back(index);
    // The key is copied because the caller's view may not outlive this call.
    m_keys.emplace(SectionKey{secIndex, m_names.emplace_back(key)}, index);
    m_changed = true;
}

std::string ProfileText::Text() const {
    // Sections of the file that got new keys, in the order of their anchor lines.
    std::vector<std::pair<std::size_t, const Section*>> anchored;
    anchored.reserve(m_anchoredSections.size());
    for (std::size_t s : m_anchoredSections)
        anchored.emplace_back(m_sections[s].anchor, &m_sections[s]);
    // Sorting by anchor puts insertions in file order, whatever order the sections got keys in.
    std::sort(anchored.begin(), anchored.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    std::string out;
    std::size_t extra = 0;
    for (const Line& l : m_lines)
        extra += l.replaced ? l.replaced->size() + 2 : 0;
    out.reserve(m_text.size() + extra + 64);

    auto next = anchored.begin();
    bool lastEnded = true; // whether the output ends with a line end (or is empty)
    std::size_t original = 0;
    for (; original < m_originalLines; ++original) {
        const Line& l = m_lines[original];
        if (l.replaced) {
            out += *l.replaced;
            out += l.bytes.substr(l.body.size()); // the line's own end, if any
        } else {
            out += l.bytes;
        }
        lastEnded = EndsWithNewline(l.bytes);
        // Added keys follow their anchor line directly, and every anchor is an original line, so
        // each entry is reached in this loop.
        if (next != anchored.end() && next->first == original) {
            if (!lastEnded)
                out += m_eol; // the old last line had no line end; new lines go after it
            for (std::size_t a : next->second->added) {
                out += *m_lines[a].replaced;
                out += m_eol;
            }
            lastEnded = true;
            ++next;
        }
    }
    // For example, "a=1" with no final end plus a new section s holding k=v gives "a=1", then
    // "[s]" and "k=v", each followed by m_eol.
    for (std::size_t s : m_newSections) {
        if (!lastEnded)
            out += m_eol;
        lastEnded = true;
        const Section& sec = m_sections[s];
        out += '[';
        out += sec.name;
        out += ']';
        out += m_eol;
        for (std::size_t a : sec.added) {
            out += *m_lines[a].replaced;
            out += m_eol;
        }
    }
    return out;
}

} // namespace hvx
