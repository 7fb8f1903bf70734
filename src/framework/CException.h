// Base of the framework's exceptions. They are thrown as pointers and ended with Delete(),
// as the system's callers expect.
#pragma once

#include "framework/CObject.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)

public:
    CException() = default;
    // Frees an exception that was thrown as a pointer.
    void Delete() { delete this; }
};
