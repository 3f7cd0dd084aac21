#pragma once

#include <string>

namespace hvx {

// The folder of this user's local HTTPS authority: $XDG_DATA_HOME/halvex5/authority, else
// ~/.local/share/halvex5/authority in UserHomeFolder(), the home the monitor's runtime
// folder is found in too.
std::string LocalAuthorityFolder();

} // namespace hvx
