#pragma once

#include <string>

namespace hvx {

// Makes XDG_RUNTIME_DIR name a folder that belongs to this user alone, before Qt starts,
// so that Qt has nothing to warn about and the single-instance channel has a private
// place. A usable XDG_RUNTIME_DIR (a folder of ours, closed to others) is kept; else the
// session's "/run/user/<uid>" when it is such a folder. Otherwise
// "<temporary folder>/halvex5-runtime-<uid>" is made with mode 0700, or taken when it
// already is a real folder of ours (its mode is then closed to 0700); when another user
// holds that name, a fresh folder beside it is made. Returns the folder set, or an empty
// string when none could be made (XDG_RUNTIME_DIR is then left as it was).
std::string EnsurePrivateRuntimeDir();

} // namespace hvx
