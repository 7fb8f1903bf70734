// The exception of a failed call on a control or COM object; m_sc is the call's result.
#pragma once

#include "framework/CException.h"
#include "windef.h"

class COleException : public CException {
    DECLARE_DYNAMIC(COleException)

public:
    explicit COleException(HRESULT sc = E_FAIL) : m_sc(sc) {}

    HRESULT m_sc;
};

// Throws a new COleException for the result, as a pointer.
[[noreturn]] void AfxThrowOleException(HRESULT sc);
