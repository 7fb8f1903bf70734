/*
 * Turns a pen position into the next tab stop: the constructor settles on a spacing or a list of
 * stops, and Next searches the list before it falls back to the spacing.
 */
#include "platform/gdi/TabStops.h"

#include <algorithm>

namespace kov {

TabStops::TabStops(int tabPositions, const INT* positions, int origin, int defaultDistance)
    : m_origin(origin), m_distance(std::max(defaultDistance, 1)) {
    if (tabPositions == 1 && positions != nullptr && positions[0] > 0) {
        m_distance = positions[0];
    } else if (tabPositions > 1 && positions != nullptr) {
        m_positions.assign(positions, positions + tabPositions);
    }
}

int TabStops::Next(int x) const {
    const long long rel = static_cast<long long>(x) - m_origin;
    for (int p : m_positions) {
        if (p > rel) {
            return static_cast<int>(m_origin + static_cast<long long>(p));
        }
    }
    long long base = m_positions.empty() ? 0 : m_positions.back();
    long long from = rel - base;
    // With spacing 8, rel 16 gives 3 steps and lands on 24; rel -5 gives 0 steps, the origin
    // itself.
    long long steps = from < 0 ? 0 : from / m_distance + 1;
    return static_cast<int>(m_origin + base + steps * m_distance);
}

} // namespace kov
