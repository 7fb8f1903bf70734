/*
 * Receives the channel's calls to the host, through IDispatch for internet channels and through
 * IHostBanner for banners. A late-bound caller gets the number of OpenInetChannel from
 * GetIDsOfNames and passes it to Invoke, which checks the call before acting on it. Accepted calls
 * are logged first and then passed to the matching handler, if one is set, so the call stands in
 * the log ahead of whatever its handler writes.
 */
#include "CHostSite.h"

#include "oleauto.h"
#include "winnls.h"

#include <string_view>

namespace {

// The 8-bit text (system code page) of an automation string.
std::string TextOf(BSTR bstr) {
    // A null BSTR has length 0 and gives empty text. The stored length is used rather than a
    // search for a terminator, so embedded nulls are kept.
    const int units = static_cast<int>(SysStringLen(bstr));
    if (units == 0) {
        return {};
    }
    // The first call only measures, the second fills the buffer. As the length is passed
    // explicitly, no terminator is counted in the size.
    std::string text(static_cast<std::size_t>(
                         WideCharToMultiByte(CP_ACP, 0, bstr, units, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_ACP, 0, bstr, units, text.data(), static_cast<int>(text.size()), nullptr,
                        nullptr);
    return text;
}

bool IsName(LPOLESTR name, std::u16string_view wanted) {
    if (name == nullptr) {
        return false;
    }
    const std::u16string_view given(name);
    if (given.size() != wanted.size()) {
        return false;
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
        const auto lower = [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        };
        if (lower(given[i]) != lower(wanted[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

CHostSite::CHostSite(CHostLog& log, Handlers handlers)
    : m_log(log), m_handlers(std::move(handlers)) {}

void* CHostSite::FindInterface(REFIID riid) {
    // Each cast picks the base object that belongs to the interface; a plain this turned into
    // void* could point the caller at the wrong method table.
    if (IsEqualIID(riid, IID_IDispatch)) {
        return static_cast<IDispatch*>(this);
    }
    if (IsEqualIID(riid, IID_IHostBanner)) {
        return static_cast<IHostBanner*>(this);
    }
    return nullptr;
}

HRESULT CHostSite::GetTypeInfoCount(UINT* pctinfo) {
    if (pctinfo == nullptr) {
        return E_POINTER;
    }
    *pctinfo = 0;
    return S_OK;
}

HRESULT CHostSite::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo != nullptr) {
        *ppTInfo = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CHostSite::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    if (rgszNames == nullptr || rgDispId == nullptr || cNames == 0) {
        return E_POINTER;
    }
    // Filled in before the name is checked, so a failed call leaves no stale numbers. More than
    // one name means that argument names are asked for too, and that is refused even when the
    // first name is known.
    for (UINT i = 0; i < cNames; ++i) {
        rgDispId[i] = DISPID_UNKNOWN;
    }
    if (cNames != 1 || !IsName(rgszNames[0], u"OpenInetChannel")) {
        return DISP_E_UNKNOWNNAME;
    }
    rgDispId[0] = kOpenInetChannel;
    return S_OK;
}

HRESULT CHostSite::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                          VARIANT* pVarResult, EXCEPINFO*, UINT* puArgErr) {
    // Done before the checks, so the caller has an empty result on failure too. The old content is
    // not released, as an output variant may be uninitialised.
    if (pVarResult != nullptr) {
        VariantInit(pVarResult);
    }
    if (dispIdMember != kOpenInetChannel || (wFlags & DISPATCH_METHOD) == 0) {
        m_log.Write("channel->host Invoke(" + std::to_string(dispIdMember) + ") = not a member");
        return DISP_E_MEMBERNOTFOUND;
    }
    if (pDispParams == nullptr || pDispParams->cArgs != 1 || pDispParams->cNamedArgs != 0) {
        m_log.Write("channel->host OpenInetChannel() = wrong number of arguments");
        return DISP_E_BADPARAMCOUNT;
    }
    const VARIANTARG& argument = pDispParams->rgvarg[0];
    // The type must match exactly: a string passed by reference (VT_BYREF | VT_BSTR) or a number
    // is refused, not converted.
    if (argument.vt != VT_BSTR) {
        if (puArgErr != nullptr) {
            *puArgErr = 0;
        }
        m_log.Write("channel->host OpenInetChannel() = the argument is no string");
        return DISP_E_TYPEMISMATCH;
    }
    const std::string text = TextOf(argument.bstrVal);
    m_log.Write("channel->host OpenInetChannel(" + CHostLog::Quote(text) + ")");
    if (m_handlers.openInetChannel) {
        m_handlers.openInetChannel(text);
    }
    return S_OK;
}

HRESULT CHostSite::SetBanner(LPCSTR lpszBanner) {
    const std::string banner = lpszBanner != nullptr ? lpszBanner : "";
    m_log.Write("channel->host SetBanner(" + CHostLog::Quote(banner) + ")");
    if (m_handlers.setBanner) {
        m_handlers.setBanner(banner);
    }
    return S_OK;
}

HRESULT CHostSite::ClearBanner() {
    m_log.Write("channel->host ClearBanner()");
    if (m_handlers.clearBanner) {
        m_handlers.clearBanner();
    }
    return S_OK;
}
