#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// One entry of a menu resource: a command item, a separator or a popup with children.
struct MenuEntry {
    enum class Kind { Item, Separator, Popup };
    Kind kind = Kind::Item;
    unsigned id = 0;        // command id of an item
    std::string text;       // item or popup text
    bool isDefault = false; // drawn bold, chosen by a double click
    std::vector<MenuEntry> children;
};

// The texts of one language: the string table, the dialog texts and the menus.
//
// A module is a UTF-8 text file "<LANG>.lng" in the install directory:
//
//   # comment
//   string 104 "Halvex 5"
//   dialog 102
//     control caption "Halvex 5"
//     control 1004 "Apache Server"
//   end
//   menu 139
//     popup "Halvex Menu"
//       item 130 "..." default
//       separator
//     end
//   end
//
// Texts stand in double quotes with the escapes \n, \t, \" and \\. Blank lines and lines
// starting with "#" are ignored; indentation is free. Popups nest at most kMaxPopupNesting
// levels deep: a module can arrive through the updater, and every consumer of a menu (the
// menu builders, the destructor of the entries) walks it level by level.
class LangModule {
public:
    static constexpr std::size_t kMaxPopupNesting = 16;

    // Parses a module. On a syntax error returns nothing and sets `error` (with the line).
    static std::optional<LangModule> Parse(std::string_view text, std::string* error = nullptr);
    // Reads and parses a module file.
    static std::optional<LangModule> Load(const std::string& path, std::string* error = nullptr);
    // The program's own Korean texts.
    static const LangModule& BuiltIn();

    // The text of string `id`, empty when the module lacks it.
    std::string String(unsigned id) const;
    bool HasString(unsigned id) const { return m_strings.count(id) != 0; }
    // A dialog's text by key ("caption", a control id such as "1004", or a name).
    std::string DialogText(unsigned dialogId, std::string_view key) const;
    bool HasDialog(unsigned dialogId) const { return m_dialogs.count(dialogId) != 0; }
    // A menu resource's top-level entries, or null when the module lacks it.
    const std::vector<MenuEntry>* Menu(unsigned menuId) const;

    const std::map<unsigned, std::string>& Strings() const { return m_strings; }
    const std::map<unsigned, std::map<std::string, std::string, std::less<>>>& Dialogs() const {
        return m_dialogs;
    }
    const std::map<unsigned, std::vector<MenuEntry>>& Menus() const { return m_menus; }

private:
    std::map<unsigned, std::string> m_strings;
    std::map<unsigned, std::map<std::string, std::string, std::less<>>> m_dialogs;
    std::map<unsigned, std::vector<MenuEntry>> m_menus;
};

// The text of the built-in Korean module (compiled in from LANG_KR.lng).
std::string_view BuiltInLangText();

} // namespace hvx
