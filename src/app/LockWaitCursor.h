#pragma once

namespace lanhe {

// The data module's wait for another counter's lock, shown as desktop programs show a wait: the
// wait cursor over every window of the program from `waiting` true until false. The window system
// takes the cursor at once, so it shows although the program runs no event loop while it waits.
void ShowLockWaitCursor(bool waiting);

} // namespace lanhe
