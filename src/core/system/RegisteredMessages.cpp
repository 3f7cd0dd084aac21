/*
 * Hands out ids for message names from one static map, keyed by the upper-cased name and numbered
 * in order of first registration.
 */
#include "core/system/RegisteredMessages.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace hvx {

unsigned RegisterWindowMessage(std::string_view name) {
    if (name.empty())
        return 0;
    // Message names compare without regard to case.
    static std::map<std::string, unsigned> table;
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    auto it = table.find(key);
    if (it != table.end())
        return it->second;
    // The n-th distinct name, counting from 0, gets 0xC000 + n; the third name gets 0xC002. Once
    // 0x4000 names are stored, new names get 0 and are not added.
    const unsigned id = 0xC000u + static_cast<unsigned>(table.size());
    if (id > 0xFFFFu)
        return 0;
    table.emplace(key, id);
    return id;
}

} // namespace hvx
