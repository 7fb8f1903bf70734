/*
 * Turns a variadic C++ call into IDispatch::Invoke and the answer back into a C++ value.
 * InvokeHelper only wraps the variable arguments; InvokeHelperV checks the request, lets
 * ArgumentList build the VARIANTs, calls the object and passes a successful result to StoreResult.
 * Failed checks and failed calls leave through AfxThrowOleException, and ArgumentList's destructor
 * frees the argument strings during unwinding. The attach, detach and release methods manage the
 * one interface pointer that these calls need.
 */
#include "framework/COleDispatchDriver.h"

#include "framework/COleException.h"
#include "winnls.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An automation string of 8-bit text, as the object is to see it.
BSTR BstrFromText(LPCSTR text) {
    // A null BSTR is automation's other form of the empty string, so null text needs no
    // allocation.
    if (text == nullptr) {
        return nullptr;
    }
    // The length -1 makes the count include the NUL: "abc" gives 4 units. SysAllocStringLen is
    // asked for 3 and adds room for the terminator itself, so the second conversion can write all
    // 4.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0); // with the NUL
    BSTR bstr = SysAllocStringLen(nullptr, static_cast<UINT>(units - 1));
    if (bstr == nullptr) {
        AfxThrowOleException(E_OUTOFMEMORY);
    }
    MultiByteToWideChar(CP_ACP, 0, text, -1, bstr, units);
    return bstr;
}

std::string TextFromBstr(BSTR bstr) {
    // The length comes from the BSTR's own prefix, so embedded NULs are kept and a null BSTR
    // counts as 0. With an explicit length the conversion adds no terminator, and the string gets
    // exactly the converted bytes.
    const int units = static_cast<int>(SysStringLen(bstr));
    if (units == 0) {
        return {};
    }
    std::string text(static_cast<size_t>(
                         WideCharToMultiByte(CP_ACP, 0, bstr, units, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_ACP, 0, bstr, units, text.data(), static_cast<int>(text.size()), nullptr,
                        nullptr);
    return text;
}

// The arguments of one call, in the order Invoke takes them (the last first). They are the
// caller's, so they are freed here whatever the call did.
class ArgumentList {
public:
    ArgumentList(const BYTE* paramInfo, va_list argList) {
        // A copy of its own, so that reading in Read advances one list on every ABI.
        va_list args;
        va_copy(args, argList);
        try {
            // A null pointer and an empty string both mean no arguments. VTS_BSTR VTS_I4 gives two
            // rounds, then the literal's closing NUL ends the loop.
            for (const BYTE* kind = paramInfo; kind != nullptr && *kind != 0; ++kind) {
                // Added before it is read, so a string that Read stores already belongs to the
                // list that Clear frees.
                m_args.push_back(VARIANT{});
                Read(*kind, &args, m_args.back());
            }
        } catch (...) {
            va_end(args);
            // No destructor runs for an object whose constructor throws, so the strings converted
            // so far are freed here.
            Clear();
            throw;
        }
        va_end(args);
        // This also puts the last argument at index 0, where a property put needs its named value:
        // (index, value) becomes (value, index).
        std::reverse(m_args.begin(), m_args.end());
    }
    ~ArgumentList() { Clear(); }
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;

    VARIANTARG* Data() { return m_args.empty() ? nullptr : m_args.data(); }
    UINT Count() const { return static_cast<UINT>(m_args.size()); }

private:
    // The C type read must match what the caller passed, since va_arg cannot check it. An unknown
    // kind has to throw: without its size the list cannot be advanced past it.
    static void Read(BYTE kind, va_list* argList, VARIANT& arg) {
        VariantInit(&arg);
        switch (kind) {
        case VT_I4:
            arg.vt = VT_I4;
            arg.lVal = va_arg(*argList, LONG);
            break;
        case VT_BOOL:
            arg.vt = VT_BOOL;
            // VARIANT_TRUE is -1, not 1, so a BOOL cannot simply be copied across.
            arg.boolVal = va_arg(*argList, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_BSTR:
            // The kind is set only once the string exists; if the conversion throws, the VARIANT
            // is still VT_EMPTY and clearing it is harmless.
            arg.bstrVal = BstrFromText(va_arg(*argList, LPCSTR));
            arg.vt = VT_BSTR;
            break;
        default:
            AfxThrowOleException(DISP_E_BADVARTYPE);
        }
    }
    void Clear() {
        for (VARIANT& arg : m_args) {
            VariantClear(&arg);
        }
        m_args.clear();
    }

    std::vector<VARIANT> m_args;
};

// Tested before Invoke, so a result kind that StoreResult cannot deliver is refused before the
// member has had any effect.
bool IsResultKindOffered(VARTYPE vt) {
    return vt == VT_EMPTY || vt == VT_I4 || vt == VT_BOOL || vt == VT_BSTR;
}

// What the caller must free of a member's exception: the record's strings, once filled in.
void FreeExceptionInfo(EXCEPINFO& info) {
    // An object may put off filling in the strings until asked, so this must come before they are
    // freed. Strings left unset are null from the zeroed record, which SysFreeString accepts.
    if (info.pfnDeferredFillIn != nullptr) {
        info.pfnDeferredFillIn(&info);
    }
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
}

// Moves the result into the caller's variable and frees the variant.
void StoreResult(VARIANT& result, VARTYPE vtRet, void* pvRet) {
    // Nothing is coerced: a VT_I2 result for a VT_I4 request throws, although the member has
    // already run by then.
    if (result.vt != vtRet) {
        VariantClear(&result);
        AfxThrowOleException(DISP_E_TYPEMISMATCH);
    }
    switch (vtRet) {
    case VT_I4:
        *static_cast<LONG*>(pvRet) = result.lVal;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(pvRet) = result.boolVal != VARIANT_FALSE ? TRUE : FALSE;
        break;
    case VT_BSTR:
        *static_cast<std::string*>(pvRet) = TextFromBstr(result.bstrVal);
        break;
    default:
        break;
    }
    VariantClear(&result);
}

} // namespace

COleDispatchDriver::COleDispatchDriver(IDispatch* lpDispatch, BOOL bAutoRelease)
    : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease) {}

COleDispatchDriver::~COleDispatchDriver() {
    ReleaseDispatch();
}

void COleDispatchDriver::AttachDispatch(IDispatch* lpDispatch, BOOL bAutoRelease) {
    // Must come first: the old object is let go under its own m_bAutoRelease, which is overwritten
    // below.
    ReleaseDispatch();
    m_lpDispatch = lpDispatch;
    m_bAutoRelease = bAutoRelease;
}

IDispatch* COleDispatchDriver::DetachDispatch() {
    IDispatch* dispatch = m_lpDispatch;
    m_lpDispatch = nullptr;
    return dispatch;
}

void COleDispatchDriver::ReleaseDispatch() {
    // The member is null before Release runs, so code reached from Release finds the driver
    // already empty.
    IDispatch* dispatch = DetachDispatch();
    if (dispatch != nullptr && m_bAutoRelease) {
        dispatch->Release();
    }
}

void COleDispatchDriver::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                      const BYTE* pbParamInfo, ...) {
    va_list argList;
    va_start(argList, pbParamInfo);
    try {
        InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, argList);
    } catch (...) {
        // va_end is due on the throwing path as well, hence the catch and rethrow.
        va_end(argList);
        throw;
    }
    va_end(argList);
}

void COleDispatchDriver::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                       const BYTE* pbParamInfo, va_list argList) {
    if (m_lpDispatch == nullptr || (vtRet != VT_EMPTY && pvRet == nullptr)) {
        AfxThrowOleException(E_POINTER);
    }
    if (!IsResultKindOffered(vtRet)) {
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
    ArgumentList args(pbParamInfo, argList);
    // A property put must name its new value with this identifier. It is a local that params
    // points to, so it has to live until Invoke returns.
    DISPID namedArg = DISPID_PROPERTYPUT;
    DISPPARAMS params = {args.Data(), nullptr, args.Count(), 0};
    if ((wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
        params.rgdispidNamedArgs = &namedArg;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    UINT argError = 0;
    const HRESULT hr =
        m_lpDispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &params,
                             vtRet == VT_EMPTY ? nullptr : &result, &exception, &argError);
    if (FAILED(hr)) {
        // The result and the exception strings have no owner that frees them on unwinding, so both
        // are released before the throw.
        VariantClear(&result);
        if (hr == DISP_E_EXCEPTION) {
            FreeExceptionInfo(exception);
        }
        AfxThrowOleException(hr);
    }
    if (vtRet != VT_EMPTY) {
        StoreResult(result, vtRet, pvRet);
    }
}
