// The host's site object, handed to the channel with OpenChannel: the channel asks it to show
// its banner (IHostBanner) and to open internet channels (IDispatch, OpenInetChannel as DISPID
// 2 with one string). Each call is logged and passed to the host window through the handlers.
#pragma once

#include "CHostLog.h"
#include "host/IHostBanner.h"
#include "kov/ComObject.h"
#include "oaidl.h"

#include <functional>
#include <string>

class CHostSite : public kov::ComObject<IDispatch, IHostBanner> {
public:
    static constexpr DISPID kOpenInetChannel = 2;

    struct Handlers {
        std::function<void(const std::string& banner)> setBanner;
        std::function<void()> clearBanner;
        std::function<void(const std::string& address)> openInetChannel;
    };
    CHostSite(CHostLog& log, Handlers handlers);

    // IDispatch: only OpenInetChannel, called by DISPID; its name is answered too, for
    // automation clients that look it up.
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;

    // IHostBanner. The slots the channel never calls answer E_NOTIMPL.
    HRESULT Unused3() override { return E_NOTIMPL; }
    HRESULT Unused4() override { return E_NOTIMPL; }
    HRESULT Unused5() override { return E_NOTIMPL; }
    HRESULT Unused6() override { return E_NOTIMPL; }
    HRESULT Unused7() override { return E_NOTIMPL; }
    HRESULT SetBanner(LPCSTR lpszBanner) override;
    HRESULT ClearBanner() override;

protected:
    void* FindInterface(REFIID riid) override;

private:
    CHostLog& m_log;
    Handlers m_handlers;
};
