// CDib's rectangle members. Built into libkovdib.so and into the control module, which
// exports them itself.
#include "dib/CDib.h"
#include "wingdi.h"

RECT& CDib::GetRect() {
    return m_rcDest;
}

BOOL CDib::HitTest(POINT point) const {
    return PtInRect(&m_rcDest, point);
}
