/*
 * Throws memory errors as heap objects that the catcher must free.
 */
#include "framework/CMemoryException.h"

IMPLEMENT_DYNAMIC(CMemoryException, CException)

void AfxThrowMemoryException() {
    throw new CMemoryException;
}
