// Where a tab moves the pen, as TabbedTextOutA and GetTabbedTextExtentA expand tabs.
#pragma once

#include "windef.h"

#include <vector>

namespace kov {

class TabStops {
public:
    // No positions: a stop every defaultDistance. One position: a stop every that distance (a
    // distance of 0 or less falls back to the default). More: the stops at those positions, then
    // stops every default distance beyond the last. Positions count from origin.
    TabStops(int tabPositions, const INT* positions, int origin, int defaultDistance);

    // The first stop to the right of x.
    int Next(int x) const;

private:
    int m_origin;
    int m_distance;
    std::vector<int> m_positions;
};

} // namespace kov
