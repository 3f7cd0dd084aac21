/*
 * Parses the line-based language module format into string, dialog and menu tables and answers
 * lookups on them. LineReader splits one line into bare words, unsigned numbers and quoted texts.
 * Parse walks the lines, tracking the open block (none, dialog or menu), its id and a stack of the
 * menu levels still open, and stops at the first error, prefixed with its line number. Load reads
 * a file into Parse, BuiltIn parses the compiled-in text once, and lookups return empty text or
 * null for anything the module lacks.
 */
#include "core/lang/LangModule.h"

#include "core/common/TextFile.h"

#include <charconv>

namespace hvx {

namespace {

class LineReader {
public:
    explicit LineReader(std::string_view line) : m_rest(line) {}

    // Blanks are skipped first, so a line holding only spaces or tabs counts as ended; Parse uses
    // this both to skip blank lines and to detect trailing text.
    bool AtEnd() {
        SkipBlanks();
        return m_rest.empty();
    }

    // A word runs to the next blank. A double quote at its start yields nothing, so a quoted text
    // is never taken as a word, but a quote inside a word stays part of it.
    std::optional<std::string_view> Word() {
        SkipBlanks();
        if (m_rest.empty() || m_rest.front() == '"')
            return std::nullopt;
        std::size_t n = 0;
        while (n < m_rest.size() && m_rest[n] != ' ' && m_rest[n] != '\t')
            ++n;
        std::string_view w = m_rest.substr(0, n);
        m_rest.remove_prefix(n);
        return w;
    }

    // The whole word must be a decimal number in unsigned range: from_chars fails on overflow, and
    // the end check rejects "12a".
    std::optional<unsigned> Number() {
        auto w = Word();
        if (!w)
            return std::nullopt;
        unsigned v = 0;
        auto [p, ec] = std::from_chars(w->data(), w->data() + w->size(), v);
        if (ec != std::errc() || p != w->data() + w->size())
            return std::nullopt;
        return v;
    }

    // Reads up to the first unescaped closing quote and turns the four escapes into their
    // characters. m_rest is advanced only on success; on failure *error is set.
    std::optional<std::string> Quoted(std::string* error) {
        SkipBlanks();
        if (m_rest.empty() || m_rest.front() != '"') {
            *error = "a text in double quotes was expected";
            return std::nullopt;
        }
        std::string out;
        for (std::size_t i = 1; i < m_rest.size(); ++i) {
            const char c = m_rest[i];
            if (c == '"') {
                m_rest.remove_prefix(i + 1);
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unclosed
            // text.
            if (++i == m_rest.size())
                break;
            switch (m_rest[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                *error = "unknown escape in a text";
                return std::nullopt;
            }
        }
        *error = "a text is not closed by a double quote";
        return std::nullopt;
    }

private:
    void SkipBlanks() {
        while (!m_rest.empty() && (m_rest.front() == ' ' || m_rest.front() == '\t'))
            m_rest.remove_prefix(1);
    }
    std::string_view m_rest;
};

} // namespace

std::optional<LangModule> LangModule::Parse(std::string_view text, std::string* error) {
    LangModule module;
    std::string err;
    enum class Block { None, Dialog, Menu } block = Block::None;
    unsigned blockId = 0;
    // Holds the menu's top level, then the children of each open popup. These pointers stay valid
    // because entries are only added to the innermost level, and an outer level grows again only
    // after its inner levels are popped.
    std::vector<std::vector<MenuEntry>*> menuStack; // innermost last

    // A byte-order mark written by some editors is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const std::vector<std::string> lines = SplitTextLines(text);
    // The err check here stops the loop at the first error, so later lines are not read.
    for (std::size_t n = 0; n < lines.size() && err.empty(); ++n) {
        LineReader r(lines[n]);
        if (r.AtEnd())
            continue;
        auto word = r.Word();
        if (!word) {
            err = "a keyword was expected";
            break;
        }
        // Only a first word starting with "#" makes a comment line; a "#" later on a line fails
        // the end-of-line check.
        if (word->front() == '#')
            continue;
        const std::string_view kw = *word;
        if (kw == "string" && block == Block::None) {
            auto id = r.Number();
            // The text is read only when the id parsed. A failing Quoted sets err itself, so the
            // id message is used only when no other error was set.
            auto t = id ? r.Quoted(&err) : std::nullopt;
            if (!id && err.empty())
                err = "a string id was expected";
            // A repeated id replaces the earlier text.
            if (t)
                module.m_strings[*id] = std::move(*t);
        } else if (kw == "dialog" && block == Block::None) {
            auto id = r.Number();
            if (!id) {
                err = "a dialog id was expected";
                break;
            }
            block = Block::Dialog;
            blockId = *id;
            // Creates the dialog entry even for a block with no control lines, so HasDialog is
            // then true.
            module.m_dialogs[*id];
        } else if (kw == "menu" && block == Block::None) {
            auto id = r.Number();
            if (!id) {
                err = "a menu id was expected";
                break;
            }
            block = Block::Menu;
            blockId = *id;
            // A second menu block with the same id appends its entries after the first block's.
            menuStack.assign(1, &module.m_menus[*id]);
        } else if (kw == "control" && block == Block::Dialog) {
            auto key = r.Word();
            auto t = key ? r.Quoted(&err) : std::nullopt;
            if (!key && err.empty())
                err = "a control key was expected";
            if (t)
                module.m_dialogs[blockId][std::string(*key)] = std::move(*t);
        } else if (kw == "popup" && block == Block::Menu) {
            auto t = r.Quoted(&err);
            // The stack holds the top level plus one level per open popup, so with
            // kMaxPopupNesting 16 a popup is refused once 16 popups are open (size 17).
            if (t && menuStack.size() > kMaxPopupNesting) {
                err = "popups nested deeper than " + std::to_string(kMaxPopupNesting) + " levels";
            } else if (t) {
                MenuEntry e;
                e.kind = MenuEntry::Kind::Popup;
                e.text = std::move(*t);
                menuStack.back()->push_back(std::move(e));
                // The new popup's children become the innermost level until its "end".
                menuStack.push_back(&menuStack.back()->back().children);
            }
        } else if (kw == "item" && block == Block::Menu) {
            auto id = r.Number();
            auto t = id ? r.Quoted(&err) : std::nullopt;
            if (!id && err.empty())
                err = "a command id was expected";
            if (t) {
                MenuEntry e;
                e.id = *id;
                e.text = std::move(*t);
                // At most one flag word follows the text; a second word is caught by the
                // end-of-line check below.
                if (auto flag = r.Word()) {
                    if (*flag == "default")
                        e.isDefault = true;
                    else
                        err = "unknown item flag";
                }
                menuStack.back()->push_back(std::move(e));
            }
        } else if (kw == "separator" && block == Block::Menu) {
            MenuEntry e;
            e.kind = MenuEntry::Kind::Separator;
            menuStack.back()->push_back(std::move(e));
        } else if (kw == "end" && block != Block::None) {
            // An "end" first closes the innermost open popup. Only when just the top level is left
            // does it close the menu or dialog block.
            if (block == Block::Menu && menuStack.size() > 1) {
                menuStack.pop_back();
            } else {
                block = Block::None;
                menuStack.clear();
            }
        } else {
            err = "unexpected \"" + std::string(kw) + "\"";
        }
        if (err.empty() && !r.AtEnd())
            err = "unexpected text at the end of the line";
        if (!err.empty())
            err = "line " + std::to_string(n + 1) + ": " + err;
    }
    // Reaching the last line with a block still open is an error even if every line parsed.
    if (err.empty() && block != Block::None)
        err = "a dialog or menu is not closed by \"end\"";
    if (!err.empty()) {
        if (error)
            *error = err;
        return std::nullopt;
    }
    return module;
}

std::optional<LangModule> LangModule::Load(const std::string& path, std::string* error) {
    const auto text = ReadFileBytes(path);
    if (!text) {
        if (error)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    return Parse(*text, error);
}

const LangModule& LangModule::BuiltIn() {
    // Parsed once, on the first call. If the built-in text fails to parse, an empty module is kept
    // and every lookup returns empty.
    static const LangModule builtIn = [] {
        auto m = Parse(BuiltInLangText());
        return m ? std::move(*m) : LangModule{};
    }();
    return builtIn;
}

std::string LangModule::String(unsigned id) const {
    auto it = m_strings.find(id);
    return it == m_strings.end() ? std::string() : it->second;
}

std::string LangModule::DialogText(unsigned dialogId, std::string_view key) const {
    auto d = m_dialogs.find(dialogId);
    if (d == m_dialogs.end())
        return {};
    // The dialog map uses std::less<>, so find takes the string_view key without building a
    // std::string.
    auto it = d->second.find(key);
    return it == d->second.end() ? std::string() : it->second;
}

const std::vector<MenuEntry>* LangModule::Menu(unsigned menuId) const {
    auto it = m_menus.find(menuId);
    return it == m_menus.end() ? nullptr : &it->second;
}

} // namespace hvx
