// The control the host creates: it loads the language library of the system's language, makes
// the channel window a child of the host's window, and passes the host's IChannel calls on to
// that window. Its own automation and event interfaces have no members.
#pragma once

#include "control/IChannel.h"
#include "framework/COleControl.h"
#include "windef.h"

#include <string>

class CArchive;
class CChannelWindow;

class CKovdvd2Ctrl : public COleControl {
    DECLARE_DYNCREATE(CKovdvd2Ctrl)

public:
    CKovdvd2Ctrl();
    // Frees the language library; an open channel window is the host's to close first.
    ~CKovdvd2Ctrl() override;

    // Passes the archive to the channel window's, if there is one; writes nothing of its own.
    void Serialize(CArchive& ar) override;
    // A white rectangle with the ellipse inscribed in it, in the context's pen and brush.
    void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) override;
    // Version 1.0 and no properties.
    void DoPropExchange(CPropExchange* px) override;

    // The IChannel methods, called through the embedded interface with the module's state
    // current.
    HRESULT OpenChannel(DWORD dwHwnd, DWORD x, DWORD y, DWORD cx, DWORD cy, IUnknown* pUnknown);
    HRESULT ShowChannel(int nCmd);
    HRESULT GetStringID(char* pClsID);
    HRESULT SetState(OLE_HANDLE pStream, DWORD dwSize);
    HRESULT GetState(OLE_HANDLE* pStream, DWORD* pdwSize);
    HRESULT CloseChannel();
    HRESULT VideoInterface(IUnknown* pVideoUnk);
    HRESULT InsertMedia();
    HRESULT EjectMedia();

    // The rectangle OpenChannel creates the window in: each value's low 16 bits, sign-extended;
    // the sums in 32 bits.
    static CRect ChannelRect(DWORD x, DWORD y, DWORD cx, DWORD cy);
    // The message shown when no language library loads, naming the English library's path.
    static std::string MissingLanguageMessage(const std::string& englishPath);

    // The fields, in their order.
    CChannelWindow* m_pChannel = nullptr; // owned; from OpenChannel to CloseChannel
    HINSTANCE m_hLanguage = nullptr;      // the loaded language library

protected:
    void* FindInterface(REFIID riid) override;

private:
    // The language library of the system's language, else the English one; null after the
    // message was shown.
    static HINSTANCE LoadLanguageLibrary();
    static std::string ReadInstalledPath();
    static std::string SystemLanguageLetters();
    // Makes library the module's resource source and frees the one held before.
    void UseLanguageLibrary(HINSTANCE library);
    void FreeLanguageLibrary();
    // Steps 7 to 11 of opening: the window object and its window, under the exception guard.
    HRESULT CreateChannelWindow(HWND parent, const CRect& rect, IUnknown* site);

    struct XChannel : IChannel {
        explicit XChannel(CKovdvd2Ctrl* control) : owner(control) {}
        HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetTypeInfoCount(UINT* pctinfo) override;
        HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
        HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                              DISPID* rgDispId) override;
        HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                       DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                       UINT* puArgErr) override;
        HRESULT OpenChannel(DWORD dwHwnd, DWORD x, DWORD y, DWORD cx, DWORD cy,
                            IUnknown* pUnknown) override;
        HRESULT ShowChannel(int nCmd) override;
        HRESULT GetStringID(char* pClsID) override;
        HRESULT SetState(OLE_HANDLE pStream, DWORD dwSize) override;
        HRESULT GetState(OLE_HANDLE* pStream, DWORD* pdwSize) override;
        HRESULT CloseChannel() override;
        HRESULT VideoInterface(IUnknown* pVideoUnk) override;
        HRESULT InsertMedia() override;
        HRESULT EjectMedia() override;
        CKovdvd2Ctrl* owner;
    };

    XChannel m_xChannel{this};
};
