#pragma once

#include <string_view>

namespace hvx {

// Process-wide ids for named messages: the same name always gives the same id, in the
// range 0xC000..0xFFFF. An empty name gives 0.
unsigned RegisterWindowMessage(std::string_view name);

} // namespace hvx
