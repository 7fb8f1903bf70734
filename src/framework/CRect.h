// A rectangle with the helpers the system uses; layout-compatible with RECT.
#pragma once

#include "windef.h"

// Adds no data member and no virtual function; either would break the shared layout.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    explicit CRect(const RECT& r) : RECT(r) {}

    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    // A zero or negative extent counts as empty: (5, 0, 5, 10) has width 0.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    void SetRect(LONG l, LONG t, LONG r, LONG b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    // Lets a CRect be passed without & where a function takes a RECT pointer.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};
