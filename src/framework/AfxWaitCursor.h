// The application's wait cursor, counted: the first begin shows the wait cursor, the last end
// puts back the cursor shown before it.
#pragma once

// 1 begins a wait, -1 ends one (ignored when none is begun), 0 shows the wait cursor again
// while one is begun.
void AfxDoWaitCursor(int nCode);
// How many waits are begun and not yet ended.
int AfxWaitCursorDepth();
