#pragma once

#include <string>

namespace hvx {

// The locale name the user's messages follow: LC_ALL, else LC_MESSAGES, else LANG
// (the first one set and not empty); "C" when none is set.
std::string SystemLocale();

} // namespace hvx
