#pragma once

namespace hvx {

// Gives the free pages of the heap back to the system. Start-up reads every process of the
// machine and sets up the fonts; what that left free would otherwise stay counted to the
// monitor, which lives in the tray all day.
void ReleaseFreeHeap();

} // namespace hvx
