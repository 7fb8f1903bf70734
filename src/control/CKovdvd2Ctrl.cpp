/*
 * Host calls enter through the embedded XChannel, which makes the module's state current and
 * forwards to the control's method of the same name. OpenChannel has to come first: it installs
 * the language library and then creates the window that the other calls act on. Without a window
 * those calls do nothing, and most still report success. State travels as a memory block wrapped
 * in an archive. All controls of the module share one resource handle, so a count of holders per
 * library decides when it is reset.
 */
#include "control/CKovdvd2Ctrl.h"

#include "channel/CChannelWindow.h"
#include "control/Kovdvd2Ids.h"
#include "framework/AfxWaitCursor.h"
#include "framework/CArchive.h"
#include "framework/CException.h"
#include "framework/CMemFile.h"
#include "framework/CModuleStateScope.h"
#include "framework/COleControlModule.h"
#include "framework/CPropExchange.h"
#include "objbase.h"
#include "winbase.h"
#include "wingdi.h"
#include "winnls.h"
#include "winreg.h"
#include "winuser.h"

#include <cstdint>
#include <cstring>
#include <map>

IMPLEMENT_DYNCREATE(CKovdvd2Ctrl, COleControl)

namespace {

constexpr char kMainKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";
// Includes the terminating NUL, so at most 254 characters of the path are used.
constexpr DWORD kInstalledPathBytes = 255;
// WS_VISIBLE is absent, so the window stays hidden until ShowChannel is called.
constexpr DWORD kChannelStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr UINT kMemFileGrowth = 1024;
constexpr int kArchiveBufferBytes = 4096;
constexpr HRESULT kFailed = static_cast<HRESULT>(0xFFFFFFFF);

// How many controls hold each loaded language library: a library that two controls loaded is
// one module, and only the last holder may take it away from the module's resources.
std::map<HINSTANCE, int>& LanguageHolders() {
    static std::map<HINSTANCE, int> holders;
    return holders;
}

// The low 16 bits of a value, sign-extended.
LONG Signed16(DWORD value) {
    // 0xFFFF becomes -1, and 0x00010005 becomes 5.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// Code 1 shows the wait cursor and -1 takes it back; the calls have to balance.
void WaitCursor(int code) {
    if (COleControlModule* app = AfxGetApp()) {
        app->DoWaitCursor(code);
    } else {
        AfxDoWaitCursor(code);
    }
}

} // namespace

CKovdvd2Ctrl::CKovdvd2Ctrl() {
    InitializeIIDs(&IID__DKovdvd2, &IID__DKovdvd2Events);
}

CKovdvd2Ctrl::~CKovdvd2Ctrl() {
    // The resource handle belongs to the current module state, so that state must be this module's
    // before the library is freed.
    AFX_MANAGE_STATE(GetObjectModuleState());
    FreeLanguageLibrary();
}

void* CKovdvd2Ctrl::FindInterface(REFIID riid) {
    if (IsEqualIID(riid, IID_IChannel)) {
        return static_cast<IChannel*>(&m_xChannel);
    }
    return COleControl::FindInterface(riid);
}

void CKovdvd2Ctrl::Serialize(CArchive& ar) {
    // With no window nothing is read or written and no error is raised: a state set before opening
    // is dropped, and a state fetched then is empty.
    if (m_pChannel != nullptr) {
        m_pChannel->Serialize(ar);
    }
}

void CKovdvd2Ctrl::OnDraw(CDC* dc, const CRect& bounds, const CRect& /*invalid*/) {
    dc->FillRect(&bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    dc->Ellipse(&bounds);
}

void CKovdvd2Ctrl::DoPropExchange(CPropExchange* px) {
    ExchangeVersion(px, kDefaultVersion);
}

// ---- Opening and closing ----

CRect CKovdvd2Ctrl::ChannelRect(DWORD x, DWORD y, DWORD cx, DWORD cy) {
    const LONG left = Signed16(x);
    const LONG top = Signed16(y);
    // An x of 0xFFF6 is -10, so with a cx of 320 the rectangle runs from -10 to 310.
    return CRect(left, top, left + Signed16(cx), top + Signed16(cy));
}

std::string CKovdvd2Ctrl::MissingLanguageMessage(const std::string& englishPath) {
    return "Unable to Load the Marrowdeck Language file " + englishPath +
           ". Please Reinstall Marrowdeck.";
}

std::string CKovdvd2Ctrl::SystemLanguageLetters() {
    char name[6] = {};
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, name, sizeof(name));
    // The abbreviation has three letters, language first: "DEU" gives "DE" and the file name
    // kovlanDE.dll. If the query fails, the zeroed buffer gives an empty string.
    return std::string(name, strnlen(name, 2));
}

std::string CKovdvd2Ctrl::ReadInstalledPath() {
    char path[kInstalledPathBytes] = {};
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        DWORD type = 0;
        DWORD size = sizeof(path);
        if (RegQueryValueExA(key, "Installed Path", nullptr, &type, reinterpret_cast<BYTE*>(path),
                             &size) != ERROR_SUCCESS) {
            // A failed read, for example of a value too long for the buffer, counts as no path at
            // all.
            path[0] = '\0';
        }
        RegCloseKey(key);
    }
    // Registry strings need not be stored with a NUL, so the last byte is forced to one.
    path[kInstalledPathBytes - 1] = '\0';
    return path;
}

HINSTANCE CKovdvd2Ctrl::LoadLanguageLibrary() {
    const std::string installed = ReadInstalledPath();
    HINSTANCE library =
        LoadLibraryA((installed + "\\kovlan" + SystemLanguageLetters() + ".dll").c_str());
    if (library != nullptr) {
        return library;
    }
    const std::string english = installed + "\\kovlanen.dll";
    library = LoadLibraryA(english.c_str());
    if (library == nullptr) {
        // The text is built into the code because no language library is there to supply it.
        MessageBoxA(nullptr, MissingLanguageMessage(english).c_str(), "Installation Error", MB_OK);
    }
    return library;
}

void CKovdvd2Ctrl::UseLanguageLibrary(HINSTANCE library) {
    // The new holder is counted before the old one is dropped. Reopening with the same library
    // takes the count from 1 to 2 and back to 1; the other order would reach 0 and reset the
    // resource handle just set.
    ++LanguageHolders()[library];
    AfxSetResourceHandle(library);
    FreeLanguageLibrary();
    m_hLanguage = library;
}

void CKovdvd2Ctrl::FreeLanguageLibrary() {
    if (m_hLanguage == nullptr) {
        return;
    }
    auto& holders = LanguageHolders();
    const auto held = holders.find(m_hLanguage);
    if (held != holders.end() && --held->second == 0) {
        holders.erase(held);
        // Another control may have installed a different library since; its handle is left alone.
        if (AfxGetResourceHandle() == m_hLanguage) {
            AfxSetResourceHandle(AfxGetInstanceHandle());
        }
    }
    // Comes after the resource handle was moved away, so that it never refers to an unloaded
    // module. Each control frees its own load, whether or not it was the last holder.
    FreeLibrary(m_hLanguage);
    m_hLanguage = nullptr;
}

HRESULT CKovdvd2Ctrl::OpenChannel(DWORD dwHwnd, DWORD x, DWORD y, DWORD cx, DWORD cy,
                                  IUnknown* pUnknown) {
    // The library comes first because the window's constructor already reads a string from it. If
    // none loads, an earlier channel and its library stay as they are.
    HINSTANCE library = LoadLanguageLibrary();
    if (library == nullptr) {
        return kFailed;
    }
    UseLanguageLibrary(library);
    // A window left by an earlier opening (its creation failed, or the host never closed it)
    // would otherwise be lost.
    CloseChannel();
    HWND parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(dwHwnd));
    return CreateChannelWindow(parent, ChannelRect(x, y, cx, cy), pUnknown);
}

HRESULT CKovdvd2Ctrl::CreateChannelWindow(HWND parent, const CRect& rect, IUnknown* site) {
    bool waiting = false;
    try {
        m_pChannel = new CChannelWindow;
        // Set before creation, because the first page is chosen while the window is being created
        // and may need the host's banner.
        m_pChannel->m_pHostSite = site;
        WaitCursor(1);
        waiting = true;
        // The host's window has no framework object, so the window is made on its handle.
        const BOOL created =
            m_pChannel->CreateEx(0, nullptr, nullptr, kChannelStyle, rect.left, rect.top,
                                 rect.Width(), rect.Height(), parent, nullptr, nullptr);
        // Cleared before the cursor is restored, so the handler below cannot restore it a second
        // time.
        waiting = false;
        WaitCursor(-1);
        // When creation fails without an exception the object is kept; the next OpenChannel or
        // CloseChannel deletes it.
        return created ? S_OK : kFailed;
    } catch (CException* e) {
        e->Delete();
        if (waiting) {
            WaitCursor(-1);
        }
        // OpenChannel has closed any earlier window, so if the constructor threw, this pointer is
        // null and the delete does nothing.
        delete m_pChannel;
        m_pChannel = nullptr;
        return kFailed;
    }
}

HRESULT CKovdvd2Ctrl::CloseChannel() {
    if (m_pChannel != nullptr) {
        // The player was given this window's handle when it opened the media, so it is stopped
        // while the window still exists.
        m_pChannel->StopVideo();
        m_pChannel->DestroyWindow();
        // Destroying the window does not delete the object, as its PostNcDestroy is empty; that is
        // done here.
        delete m_pChannel;
        m_pChannel = nullptr;
    }
    return S_FALSE;
}

// ---- Passing calls on to the window ----

HRESULT CKovdvd2Ctrl::ShowChannel(int nCmd) {
    WaitCursor(1);
    if (m_pChannel != nullptr) {
        m_pChannel->ShowWindow(nCmd);
    }
    WaitCursor(-1);
    return S_OK;
}

HRESULT CKovdvd2Ctrl::VideoInterface(IUnknown* pVideoUnk) {
    // The player is stored in the window, so the host has to hand it over after opening, and again
    // after each reopening.
    if (m_pChannel == nullptr) {
        return S_FALSE;
    }
    return m_pChannel->SetVideoPlayer(pVideoUnk);
}

HRESULT CKovdvd2Ctrl::InsertMedia() {
    if (m_pChannel != nullptr) {
        m_pChannel->OnInsertMedia();
    }
    return S_OK;
}

HRESULT CKovdvd2Ctrl::EjectMedia() {
    if (m_pChannel != nullptr) {
        m_pChannel->OnEjectMedia();
    }
    return S_OK;
}

HRESULT CKovdvd2Ctrl::GetStringID(char* pClsID) {
    if (pClsID == nullptr) {
        return E_POINTER;
    }
    LPOLESTR progId = nullptr;
    const HRESULT hr = ProgIDFromCLSID(CLSID_Kovdvd2, &progId);
    if (FAILED(hr)) {
        return hr;
    }
    // The first call only measures, and its count includes the NUL.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, progId, -1, nullptr, 0, nullptr, nullptr);
    WideCharToMultiByte(CP_ACP, 0, progId, -1, pClsID, bytes, nullptr, nullptr);
    // COM allocated the string for this call, so it is freed with COM's allocator.
    CoTaskMemFree(progId);
    return hr;
}

// ---- State ----

HRESULT CKovdvd2Ctrl::SetState(OLE_HANDLE pStream, DWORD dwSize) {
    BYTE* block = reinterpret_cast<BYTE*>(pStream);
    // A null block is accepted only with a size of 0.
    if (block == nullptr && dwSize != 0) {
        return S_FALSE;
    }
    CMemFile file(kMemFileGrowth);
    // A growth of 0 makes the whole block count as file content and keeps it at its size; the
    // block remains the host's.
    file.Attach(block, dwSize, 0);
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferBytes);
        Serialize(ar);
    } catch (CException* e) {
        // A block too short for the saved value ends here, because the archive throws at the end
        // of the file.
        e->Delete();
        return S_FALSE;
    }
    return S_OK;
}

HRESULT CKovdvd2Ctrl::GetState(OLE_HANDLE* pStream, DWORD* pdwSize) {
    if (pStream == nullptr || pdwSize == nullptr) {
        return S_FALSE;
    }
    CMemFile file(kMemFileGrowth);
    try {
        CArchive ar(&file, CArchive::store, kArchiveBufferBytes);
        try {
            Serialize(ar);
            // Flushes the archive's buffer into the file; without it the length taken below would
            // miss the value.
            ar.Close();
        } catch (CException*) {
            // Drops the buffered data, so that the archive's destructor does not try to write
            // again while the exception is on its way.
            ar.Abort();
            throw;
        }
    } catch (CException* e) {
        e->Delete();
        return S_FALSE;
    }
    // The length is taken before Detach, which empties the file object and leaves the block to the
    // host. The outputs are written only on success.
    const auto size = static_cast<DWORD>(file.GetLength());
    *pStream = reinterpret_cast<OLE_HANDLE>(file.Detach());
    *pdwSize = size;
    return S_OK;
}

// ---- The embedded IChannel ----

HRESULT CKovdvd2Ctrl::XChannel::QueryInterface(REFIID riid, void** ppvObject) {
    // Stays in force until the method returns and then puts the caller's module state back; the
    // other methods here do the same.
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    // The external versions go to the controlling object, so identity and reference count stay
    // right when the control is aggregated.
    return owner->ExternalQueryInterface(riid, ppvObject);
}

ULONG CKovdvd2Ctrl::XChannel::AddRef() {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    // The embedded object has no count of its own: a reference to it keeps the whole control
    // alive.
    return owner->ExternalAddRef();
}

ULONG CKovdvd2Ctrl::XChannel::Release() {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->ExternalRelease();
}

HRESULT CKovdvd2Ctrl::XChannel::GetTypeInfoCount(UINT* pctinfo) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    // The dispatch methods are answered by the control's own automation interface, not by one
    // describing IChannel.
    return owner->GetIDispatch()->GetTypeInfoCount(pctinfo);
}

HRESULT CKovdvd2Ctrl::XChannel::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->GetIDispatch()->GetTypeInfo(iTInfo, lcid, ppTInfo);
}

HRESULT CKovdvd2Ctrl::XChannel::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                              LCID lcid, DISPID* rgDispId) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->GetIDispatch()->GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);
}

HRESULT CKovdvd2Ctrl::XChannel::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                       DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                       EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->GetIDispatch()->Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult,
                                         pExcepInfo, puArgErr);
}

HRESULT CKovdvd2Ctrl::XChannel::OpenChannel(DWORD dwHwnd, DWORD x, DWORD y, DWORD cx, DWORD cy,
                                            IUnknown* pUnknown) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->OpenChannel(dwHwnd, x, y, cx, cy, pUnknown);
}

HRESULT CKovdvd2Ctrl::XChannel::ShowChannel(int nCmd) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->ShowChannel(nCmd);
}

HRESULT CKovdvd2Ctrl::XChannel::GetStringID(char* pClsID) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->GetStringID(pClsID);
}

HRESULT CKovdvd2Ctrl::XChannel::SetState(OLE_HANDLE pStream, DWORD dwSize) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->SetState(pStream, dwSize);
}

HRESULT CKovdvd2Ctrl::XChannel::GetState(OLE_HANDLE* pStream, DWORD* pdwSize) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->GetState(pStream, pdwSize);
}

HRESULT CKovdvd2Ctrl::XChannel::CloseChannel() {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    // Closes the window only; the control lives on until its references are released, and can open
    // a channel again.
    return owner->CloseChannel();
}

HRESULT CKovdvd2Ctrl::XChannel::VideoInterface(IUnknown* pVideoUnk) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->VideoInterface(pVideoUnk);
}

HRESULT CKovdvd2Ctrl::XChannel::InsertMedia() {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->InsertMedia();
}

HRESULT CKovdvd2Ctrl::XChannel::EjectMedia() {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->EjectMedia();
}
