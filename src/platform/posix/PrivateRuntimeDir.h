#pragma once

#include <string>

namespace hvx {

// Makes XDG_RUNTIME_DIR name a folder that belongs to this user alone, before Qt starts,
// so that Qt has nothing to warn about and the single-instance channel has a private
// place. A usable XDG_RUNTIME_DIR (a folder of ours, closed to others) is kept; else the
// session's "/run/user/<uid>" when it is such a folder. Otherwise a folder under the
// user's own home that no other user can make first: "$XDG_STATE_HOME/halvex5/runtime",
// or "<home>/.local/state/halvex5/runtime" (the home from HOME when that folder is this
// user's, else from the account).
// It is made with mode 0700 when missing; when it exists it must be a real folder (no
// link) of this user with mode 0700, as must "halvex5" above it. The same folder serves
// every call. Returns the folder set, or an empty string with the reason in `error` when
// none is usable (XDG_RUNTIME_DIR is then left as it was).
std::string EnsurePrivateRuntimeDir(std::string* error = nullptr);

} // namespace hvx
