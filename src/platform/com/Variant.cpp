// Variants: clearing frees what the value owns.
#include "oleauto.h"

// Only the tag and the reserved words are reset; nothing is released, so a variant that owns a
// value goes through VariantClear instead.
void VariantInit(VARIANTARG* pvarg) {
    if (pvarg == nullptr) {
        return;
    }
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = 0;
    pvarg->wReserved2 = 0;
    pvarg->wReserved3 = 0;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (pvarg == nullptr) {
        return E_INVALIDARG;
    }
    switch (pvarg->vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I4:
    case VT_BOOL:
        break;
    case VT_BSTR:
        SysFreeString(pvarg->bstrVal);
        break;
    case VT_DISPATCH:
        if (pvarg->pdispVal != nullptr) {
            pvarg->pdispVal->Release();
        }
        break;
    case VT_UNKNOWN:
        if (pvarg->punkVal != nullptr) {
            pvarg->punkVal->Release();
        }
        break;
    // An unknown type leaves the variant untouched, tag included.
    default:
        return DISP_E_BADVARTYPE;
    }
    // With the tag back at VT_EMPTY, a second clear releases nothing twice.
    VariantInit(pvarg);
    return S_OK;
}
