#include "browser/CBrowserWindow.h"
#include "browser/ChannelCommands.h"
#include "exdisp.h"
#include "framework/CException.h"
#include "framework/CRect.h"
#include "kov/HexDigit.h"
#include "set/CDiscProbe.h"
#include "winreg.h"

#include <algorithm>
#include <cstdint>

#include <cctype>
#include <cstring>
#include <new>

IMPLEMENT_DYNCREATE(CBrowserWindow, CWnd)

namespace {

constexpr UINT kBrowserControlId = 1001;
constexpr UINT ID_GO_HOME = 1185;
constexpr UINT ID_GO_SEARCH = 1186;
constexpr UINT ID_REFRESH = 1187;
constexpr UINT ID_STOP = 1188;

// The words of the protocol.
constexpr char kPseudoPrefix[] = "http://kov_";
constexpr char kInetChannelMarker[] = "?kov_inet_channel";
constexpr char kSelectChannelMarker[] = "?kov_select_channel";
constexpr char kInstalledPath[] = "http://kov_installed_path";
constexpr char kCdPath[] = "http://kov_cd_path";
constexpr std::size_t kSelectChannelSkip = 20; // the marker and the one character after it
constexpr std::size_t kInstalledPathLength = 25;
constexpr std::size_t kCdPathLength = 18;
// The play file that names the DVD in the drive; any other is a file of this machine.
constexpr char kDvdFile[] = "DVDVideo";
// The pages of this machine, the only ones that may print or play its files.
constexpr char kFileScheme[] = "file:";

// The placeholders of internet addresses and where their values come from.
constexpr char kDiscIdPlaceholder[] = "&DISCID=%s";
constexpr char kUserIdPlaceholder[] = "&USERID=%s";
constexpr char kOemPlaceholder[] = "&OEM=%s";
constexpr char kInternetKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Internet";
const std::string kProductsKey = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Products\\";
constexpr DWORD kRegistryTextSize = 256; // at most 255 characters and the terminating zero

// A string value under HKEY_LOCAL_MACHINE. A key or value that cannot be read, a value longer
// than 255 characters and a value that is not a string all read as empty.
std::string ReadMachineText(const std::string& keyPath, const char* valueName) {
    char buffer[kRegistryTextSize] = "";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return "";
    }
    DWORD type = REG_NONE;
    DWORD size = kRegistryTextSize;
    const LONG result =
        RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return "";
    }
    return std::string(buffer, strnlen(buffer, std::min(size, kRegistryTextSize)));
}

// Lower case by the system code page, as the pages' authors see their text.
std::string LowerCase(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && LowerCase(a) == LowerCase(b);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

void ReplaceFirst(std::string& text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) {
        text.replace(at, what.size(), with);
    }
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// The first "%20" becomes one blank; later ones stay.
void Unescape(std::string& text) {
    ReplaceFirst(text, "%20", " ");
}

// One final "/" is removed.
void Trim(std::string& text) {
    if (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
}

std::string TextAfter(const std::string& text, std::size_t at) {
    return at < text.size() ? text.substr(at) : std::string();
}

// What the runtime library's atoi reads, with a value out of range held at the nearest limit
// instead of being undefined.
std::int32_t ReadDecimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    }
    if (negative) {
        return static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, INT32_MAX));
}

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CBrowserWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_GO_HOME, OnGoHome)
    ON_COMMAND(ID_GO_SEARCH, OnGoSearch)
    ON_COMMAND(ID_REFRESH, OnRefresh)
    ON_COMMAND(ID_STOP, StopBrowser)
END_MESSAGE_MAP()
// clang-format on

CBrowserWindow::~CBrowserWindow() {
    delete m_pBrowser;
    m_pBrowser = nullptr;
}

BOOL CBrowserWindow::PreCreateWindow(CREATESTRUCTA& cs) {
    const BOOL result = CWnd::PreCreateWindow(cs);
    cs.style |= static_cast<LONG>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    return result;
}

int CBrowserWindow::OnCreate(LPCREATESTRUCTA cs) {
    // The control is made by the first Navigate, not here.
    return CWnd::OnCreate(cs) == -1 ? -1 : 0;
}

void CBrowserWindow::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    ResizeBrowser(cx, cy);
}

BOOL CBrowserWindow::OnEraseBkgnd(HDC hdc) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    CRect client;
    GetClientRect(client);
    FillRect(hdc, client, black);
    DeleteObject(black);
    return TRUE;
}

void CBrowserWindow::OnEvent(UINT controlId, DISPID event, const CONTROLEVENTARG* args,
                             UINT count) {
    if (controlId != kBrowserControlId || args == nullptr) {
        return;
    }
    if (event == DISPID_BEFORENAVIGATE && count == 6) {
        OnBeforeNavigate(args[0].text, args[1].value, args[2].text, args[3].variant, args[4].text,
                         args[5].boolRef);
    } else if (event == DISPID_NAVIGATECOMPLETE && count == 1) {
        OnNavigateComplete(args[0].text);
    }
    // StatusTextChange and ProgressChange are not used.
}

bool CBrowserWindow::HasBrowserWindow() const {
    return m_pBrowser != nullptr && ::IsWindow(m_pBrowser->GetSafeHwnd());
}

void CBrowserWindow::CreateBrowser() {
    try {
        m_pBrowser = new CBrowser;
        // A control that does not come up leaves m_pBrowser without a window; every later use
        // tests for the window.
        m_pBrowser->CreateControl(CLSID_WebBrowser_V1, nullptr,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), this,
                                  kBrowserControlId);
        CRect client;
        GetClientRect(client);
        ResizeBrowser(client.right - client.left, client.bottom - client.top);
    } catch (CException* e) {
        e->Delete();
        delete m_pBrowser;
        m_pBrowser = nullptr;
    } catch (...) {
        delete m_pBrowser;
        m_pBrowser = nullptr;
    }
}

void CBrowserWindow::ResizeBrowser(std::int32_t width, std::int32_t height) {
    if (!HasBrowserWindow()) {
        return;
    }
    const LONG bx = 2 * GetSystemMetrics(SM_CXBORDER);
    const LONG by = 2 * GetSystemMetrics(SM_CYBORDER);
    m_pBrowser->SetLeft(-bx);
    m_pBrowser->SetTop(-by);
    m_pBrowser->SetWidth(width + 2 * bx);
    m_pBrowser->SetHeight(height + 2 * by);
}

bool CBrowserWindow::Navigate(const std::string& address) {
    try {
        if (m_pBrowser == nullptr) {
            CreateBrowser();
        }
        if (!HasBrowserWindow()) {
            return false;
        }
        const std::string current = GetCurrentLocation();
        if (!EqualNoCase(current, address)) {
            const LONG flags = navNoHistory;
            m_pBrowser->Navigate(address.c_str(), &flags, nullptr, nullptr, nullptr);
        }
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    } catch (...) {
        return false;
    }
}

bool CBrowserWindow::ComesFromLocalPage() {
    if (m_pBrowser == nullptr) {
        return true; // no page yet: the channel itself asks
    }
    std::string page;
    try {
        page = m_pBrowser->GetLocationURL();
    } catch (CException* e) {
        e->Delete();
        return false;
    } catch (...) {
        return false;
    }
    return page.empty() || StartsWithNoCase(page, kFileScheme);
}

std::string CBrowserWindow::GetCurrentLocation() {
    std::string text;
    try {
        if (m_pBrowser != nullptr) {
            text = m_pBrowser->GetLocationURL();
        }
        if (StartsWithNoCase(text, "file://")) {
            text = DecodeFilePath(TextAfter(text, 8));
        }
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return text;
}

std::string CBrowserWindow::DecodeFilePath(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Each character of the text is examined once; what a "%" produces is not examined again.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (c == '%' && i + 2 < text.size() && kov::HexDigitValue(text[i + 1]) >= 0 &&
                   kov::HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(16 * kov::HexDigitValue(text[i + 1]) +
                                     kov::HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    for (char& ch : out) {
        if (ch == '/') {
            ch = '\\';
        }
    }
    return out;
}

void CBrowserWindow::OnNavigateComplete(LPCSTR) {
    if (m_pBrowser == nullptr) {
        return;
    }
    IUnknown* doc = m_pBrowser->GetDocument();
    if (doc == nullptr) {
        return;
    }
    IHTMLDocument2* document = nullptr;
    if (doc->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document)) == S_OK) {
        ICustomDoc* custom = nullptr;
        if (document->QueryInterface(IID_ICustomDoc, reinterpret_cast<void**>(&custom)) == S_OK) {
            custom->SetUIHandler(&m_uiHandler);
            custom->Release();
        }
        document->Release();
    }
    doc->Release();
}

template <class Member> void CBrowserWindow::RunBrowserCommand(Member member) {
    if (HasBrowserWindow()) {
        try {
            (m_pBrowser->*member)();
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
    }
    // A pane without a window has no channel window to give the focus to; a null window would
    // take the focus away from whatever window has it.
    if (const HWND channel = ::GetParent(m_hWnd)) {
        ::SetFocus(channel);
    }
}

void CBrowserWindow::OnGoHome() {
    RunBrowserCommand(&CBrowser::GoHome);
}

void CBrowserWindow::OnGoSearch() {
    RunBrowserCommand(&CBrowser::GoSearch);
}

void CBrowserWindow::OnRefresh() {
    RunBrowserCommand(&CBrowser::Refresh);
}

void CBrowserWindow::StopBrowser() {
    RunBrowserCommand(&CBrowser::Stop);
}

// A null window would make the command a message of the thread, which no channel window
// receives, so a pane without a parent posts nothing.
BOOL CBrowserWindow::PostToChannel(WPARAM code, LPARAM payload) {
    const HWND channel = ::GetParent(m_hWnd);
    return channel != nullptr && ::PostMessage(channel, WM_CHANNELCMD, code, payload);
}

void CBrowserWindow::PostCommand(WPARAM code) {
    PostToChannel(code, reinterpret_cast<LPARAM>(this));
}

void CBrowserWindow::PostPrintCommand(const std::string& file, BOOL* Cancel) {
    // The receiver owns the copy from the moment it is posted; one that cannot be posted is
    // freed here.
    char* copy = static_cast<char*>(::operator new(file.size() + 1));
    std::memcpy(copy, file.c_str(), file.size() + 1);
    if (!PostToChannel(CMD_PRINT, reinterpret_cast<LPARAM>(copy))) {
        ::operator delete(copy);
    }
    *Cancel = TRUE;
}

void CBrowserWindow::OnBeforeNavigate(LPCSTR URL, LONG, LPCSTR, const void*, LPCSTR, BOOL* Cancel) {
    BOOL ignored = FALSE;
    if (Cancel == nullptr) {
        Cancel = &ignored;
    }
    std::string U = BuildInternetAddress(URL != nullptr ? URL : "");
    if (StartsWithNoCase(U, kPseudoPrefix)) {
        HandlePseudoAddress(std::move(U), Cancel);
    } else {
        HandleOrdinaryAddress(std::move(U), Cancel);
    }
}

void CBrowserWindow::HandlePseudoAddress(std::string U, BOOL* Cancel) {
    std::size_t at = U.find(kInetChannelMarker);
    if (at != std::string::npos) {
        std::string P = U.substr(0, at);
        Unescape(P);
        Trim(P);
        U = P;
        if ((at = U.find(kInstalledPath)) != std::string::npos) {
            P = "{i}" + TextAfter(U, at + kInstalledPathLength);
            Unescape(P);
        } else if ((at = U.find(kCdPath)) != std::string::npos) {
            P = "{cd}" + TextAfter(U, at + kCdPathLength);
            Unescape(P);
        }
        m_strParameter = P;
        PostCommand(CMD_INET_CHANNEL);
        *Cancel = TRUE;
        return;
    }
    if ((at = U.find(kInstalledPath)) != std::string::npos) {
        std::string P = "{i}" + TextAfter(U, at + kInstalledPathLength);
        Unescape(P);
        Trim(P);
        m_strParameter = P;
        PostCommand(CMD_NAVIGATE);
        *Cancel = TRUE;
        return;
    }
    if ((at = U.find(kCdPath)) != std::string::npos) {
        std::string P = "{cd}" + TextAfter(U, at + kCdPathLength);
        Unescape(P);
        Trim(P);
        m_strParameter = P;
        PostCommand(CMD_NAVIGATE);
        *Cancel = TRUE;
        return;
    }
    if (U.find("playvideo") != std::string::npos) {
        std::string V = U;
        Trim(V);
        PlayRequest request = m_request; // the file stays unless the address names one
        request.type = request.title = request.chapter = -1;
        request.from = request.to = -1;
        GetUrlNumber(V, "type", request.type);
        GetUrlParameter(V, "f", request.file);
        GetUrlNumber(V, "title", request.title);
        GetUrlNumber(V, "chapter", request.chapter);
        GetUrlNumber(V, "from", request.from);
        GetUrlNumber(V, "to", request.to);
        *Cancel = TRUE;
        // Refused, the command leaves the pane as it was: a command still on its way reads it.
        if (!EqualNoCase(request.file, kDvdFile) && !ComesFromLocalPage()) {
            return;
        }
        m_strParameter = U;
        m_request = request;
        PostCommand(CMD_PLAY_VIDEO);
        return;
    }
    if (U.find("print") != std::string::npos) {
        std::string S;
        GetUrlParameter(U, "f", S);
        if (S.empty()) {
            return;
        }
        if (!ComesFromLocalPage()) {
            *Cancel = TRUE;
            return;
        }
        PostPrintCommand(S, Cancel);
        return;
    }
    // Any other pseudo-address goes to the control, which fails to reach it in its own way.
}

void CBrowserWindow::HandleOrdinaryAddress(std::string U, BOOL* Cancel) {
    std::size_t at = U.find(kSelectChannelMarker);
    if (at != std::string::npos && at > 0) {
        std::string P = TextAfter(U, at + kSelectChannelSkip);
        Unescape(P);
        Trim(P);
        m_strParameter = P;
        U = P;
        PostCommand(CMD_SELECT_CHANNEL);
        *Cancel = TRUE;
    }
    at = U.find(kInetChannelMarker);
    if (at != std::string::npos && at > 0) {
        std::string P = U.substr(0, at);
        Unescape(P);
        Trim(P);
        m_strParameter = P;
        PostCommand(CMD_INET_CHANNEL);
        *Cancel = TRUE;
    }
}

bool CBrowserWindow::GetUrlParameter(const std::string& address, const std::string& key,
                                     std::string& value) {
    const std::string L = LowerCase(address);
    const std::string K = LowerCase(key) + "=";
    // A plain search: "subtitle=" holds the key "title".
    const std::size_t at = L.find(K);
    if (at == std::string::npos) {
        return false;
    }
    std::string V = L.substr(at + K.size());
    const std::size_t end = V.find_first_of(";?");
    if (end != std::string::npos) {
        V.erase(end);
    }
    value = V;
    ExpandPathMacros(value);
    return true;
}

bool CBrowserWindow::GetUrlNumber(const std::string& address, const std::string& key,
                                  std::int32_t& value) {
    std::string text;
    if (!GetUrlParameter(address, key, text)) {
        return false;
    }
    value = ReadDecimal(text);
    return true;
}

void CBrowserWindow::ExpandPathMacros(std::string& text) {
    text = LowerCase(text);
    // Every escaped blank of the value: a file name may hold several. The blanks come before
    // the paths go in, so that the paths keep their own text.
    ReplaceAll(text, "%20", " ");
    ReplaceFirst(text, "{i}", m_strInstallPath);
    ReplaceFirst(text, "{cd}", m_strCDPath);
}

std::string CBrowserWindow::ReadDiscIdentifier() {
    CDiscProbe probe;
    std::string id;
    probe.ReadDiscID(m_strCDPath, id); // only the identifier matters, not the result
    return id;
}

std::string CBrowserWindow::BuildInternetAddress(const std::string& address) {
    std::string R = address;
    // Read for every address, whether it holds a placeholder or not.
    const std::string id = ReadDiscIdentifier();
    std::size_t at = R.find(kDiscIdPlaceholder);
    if (at != std::string::npos) {
        const std::string v = !id.empty() && id[0] == '&' ? id.substr(1) : id;
        R.replace(at, std::strlen(kDiscIdPlaceholder), "&DISCID=" + v);
    }
    at = R.find(kUserIdPlaceholder);
    if (at != std::string::npos) {
        const std::string u = ReadMachineText(kInternetKey, "ID");
        R.replace(at, std::strlen(kUserIdPlaceholder), "&USERID=" + u);
    }
    at = R.find(kOemPlaceholder);
    if (at != std::string::npos) {
        // The identifier without its first character, whatever that is.
        const std::string m = ReadMachineText(kProductsKey + TextAfter(id, 1), "Mfg ID");
        R.replace(at, std::strlen(kOemPlaceholder), "&OEM=" + m);
    }
    return R;
}
