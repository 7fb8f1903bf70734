// Automation strings and variants.
#pragma once

#include "oaidl.h"

// A new automation string with the text up to its first zero unit; null for null or when
// memory runs out.
BSTR SysAllocString(const OLECHAR* psz);
// A new automation string of len units copied from pch, zeros included; with a null pch the
// units are zero. Null when memory runs out or the length cannot be stored.
BSTR SysAllocStringLen(const OLECHAR* pch, UINT len);
// Frees a string made by the calls above; null is allowed.
void SysFreeString(BSTR bstr);
// The length in units as stored before the text (zeros included); 0 for null.
UINT SysStringLen(BSTR bstr);

// Makes the variant VT_EMPTY without freeing anything; null is ignored.
void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns and makes it VT_EMPTY. E_INVALIDARG for null; DISP_E_BADVARTYPE,
// leaving it as it is, for a kind that is not one of the VT_ kinds of wtypes.h.
HRESULT VariantClear(VARIANTARG* pvarg);
