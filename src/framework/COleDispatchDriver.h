// Calls on an automation object through its IDispatch, by member identifier.
#pragma once

#include "oleauto.h"

#include <cstdarg>

// The kinds of InvokeHelper's arguments, one byte each, strung together in a byte array:
//   static const BYTE params[] = VTS_BSTR VTS_I4;
// Each argument is passed as its C type: LPCSTR for VTS_BSTR (8-bit text in the code page, null
// for the empty string; it is handed on as an automation string), LONG for VTS_I4, BOOL for
// VTS_BOOL.
#define VTS_NONE ""
#define VTS_I4 "\x03"
#define VTS_BSTR "\x08"
#define VTS_BOOL "\x0B"

class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(IDispatch* lpDispatch, BOOL bAutoRelease = TRUE);
    // Releases the object as ReleaseDispatch does.
    ~COleDispatchDriver();

    COleDispatchDriver(const COleDispatchDriver&) = delete;
    COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;

    // Drives lpDispatch from now on, after letting go of the object driven before. The driver
    // takes over the caller's reference and, with bAutoRelease, releases it when it lets go.
    void AttachDispatch(IDispatch* lpDispatch, BOOL bAutoRelease = TRUE);
    // Hands the object back to the caller without releasing it.
    IDispatch* DetachDispatch();
    // Lets go of the object, releasing it if the driver was to.
    void ReleaseDispatch();

    // Invokes the member as wFlags says (DISPATCH_METHOD, a property put with the value as the
    // named argument...), with the arguments that follow pbParamInfo. vtRet is the kind of the
    // result and pvRet where it goes: VT_EMPTY for none (pvRet unused), VT_I4 into a LONG,
    // VT_BOOL into a BOOL, VT_BSTR into a std::string in the code page. Every failure throws a
    // new COleException whose m_sc is the reason: the failed result of Invoke (DISP_E_EXCEPTION
    // when the member raised an exception; its description is freed unread), E_POINTER with no
    // object or no place for the result, DISP_E_BADVARTYPE for a kind not offered here,
    // DISP_E_TYPEMISMATCH for a result of another kind than vtRet.
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                      const BYTE* pbParamInfo, ...);
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                       const BYTE* pbParamInfo, va_list argList);

    IDispatch* m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};
