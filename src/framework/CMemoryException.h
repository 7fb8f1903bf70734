// Memory could not be had: a memory file that may not grow, or whose growth the heap refused.
// Thrown as a pointer; the catcher calls Delete().
#pragma once

#include "framework/CException.h"

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)

public:
    CMemoryException() = default;
};

// Raises a memory error (thrown as a pointer; the catcher calls Delete()).
[[noreturn]] void AfxThrowMemoryException();
