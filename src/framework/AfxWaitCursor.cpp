/*
 * Nested waits share one count and one saved cursor, so the saved cursor is set by the outermost
 * begin and shown again by the end that matches it.
 */
#include "framework/AfxWaitCursor.h"

#include "winuser.h"

namespace {

int depth = 0;
HCURSOR restore = nullptr; // the cursor shown before the first begin

} // namespace

void AfxDoWaitCursor(int nCode) {
    const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    if (nCode > 0) {
        if (depth++ == 0) {
            restore = SetCursor(wait);
        } else {
            SetCursor(wait);
        }
    } else if (nCode < 0) {
        if (depth > 0 && --depth == 0) {
            SetCursor(restore);
        }
    } else if (depth > 0) {
        SetCursor(wait);
    }
}

int AfxWaitCursorDepth() {
    return depth;
}
