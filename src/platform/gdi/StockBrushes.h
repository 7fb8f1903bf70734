// The stock brushes of GetStockObject: fixed handles that FillRect on a window's device
// context paints with and that are never deleted.
#pragma once

#include "winpaint.h"

#include <optional>

namespace kov {

class StockBrushes {
public:
    // The brush of a GetStockObject index, or null for an index that names no stock brush.
    static HBRUSH Find(int index);

    struct Paint {
        bool paints; // false for the null (hollow) brush
        COLORREF color;
    };
    // What a stock brush paints; nothing for a handle that is no stock brush.
    static std::optional<Paint> PaintOf(const void* brush);
};

} // namespace kov
