#pragma once

#include <string>

namespace hvx {

// The folder of this user's local HTTPS authority: $XDG_DATA_HOME/halvex5/authority, else
// ~/.local/share/halvex5/authority (the home from $HOME, else the account's).
std::string LocalAuthorityFolder();

} // namespace hvx
