#pragma once

namespace hvx {

// The numeric id of the user running this process.
unsigned CurrentUserId();

} // namespace hvx
