/*
 * Raises a failed result as a heap-allocated COleException, caught by pointer.
 */
#include "framework/COleException.h"

IMPLEMENT_DYNAMIC(COleException, CException)

void AfxThrowOleException(HRESULT sc) {
    throw new COleException(sc);
}
