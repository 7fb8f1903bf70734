#include "platform/gdi/StockBrushes.h"

#include "wingdi.h"

#include <cstdint>

namespace kov {

namespace {

struct StockBrush {
    int index;
    StockBrushes::Paint paint;
};

constexpr StockBrush kBrushes[] = {
    {WHITE_BRUSH, {true, RGB(255, 255, 255)}},
    {BLACK_BRUSH, {true, RGB(0, 0, 0)}},
    {NULL_BRUSH, {false, 0}},
};

// Below the values CreateSolidBrush hands out (Paint.cpp), so that no brush made there is ever
// taken for a stock one.
constexpr std::uintptr_t kFirstHandle = 0x7B000000;

std::uintptr_t HandleValue(int index) {
    return kFirstHandle + 2 * static_cast<std::uintptr_t>(index);
}

} // namespace

HBRUSH StockBrushes::Find(int index) {
    for (const StockBrush& brush : kBrushes) {
        if (brush.index == index) {
            return reinterpret_cast<HBRUSH>(HandleValue(index));
        }
    }
    return nullptr;
}

std::optional<StockBrushes::Paint> StockBrushes::PaintOf(const void* brush) {
    for (const StockBrush& stock : kBrushes) {
        if (reinterpret_cast<std::uintptr_t>(brush) == HandleValue(stock.index)) {
            return stock.paint;
        }
    }
    return std::nullopt;
}

} // namespace kov
