// The channel window: construction, creation, the page for the disc, disc changes, layout,
// painting, the saved state and destruction. The commands and playback are in
// CChannelWindowCommands.cpp.
#include "channel/CChannelWindow.h"

#include "browser/ChannelCommands.h"
#include "channel/HostCalls.h"
#include "framework/AfxLoadString.h"
#include "framework/CArchive.h"
#include "framework/CDC.h"
#include "framework/CPaintDC.h"
#include "winbase.h"
#include "wingdi.h"
#include "winpaint.h"
#include "winreg.h"
#include "winuser.h"

#include <string>

namespace {

constexpr char kMainKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";
constexpr DWORD kCDPathBuffer = 255;
constexpr UINT kSetFileNameString = 1189;
constexpr UINT kPaneId = 1020;
constexpr UINT kPaneClassStyle =
    CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;

std::string LowerCase(std::string text) {
    if (!text.empty()) {
        CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    }
    return text;
}

// Whether an entry's label names the disc's identifier. Exactly, as the label is compared at
// creation and on insertion alike; and, since the identifier is kept lower-cased from the
// construction on but read afresh as the disc has it on insertion, also with both in lower
// case, so that the same disc gets the same entry whichever way it came.
bool LabelNamesIdentifier(const std::string& label, const std::string& identifier) {
    return CDiscProbe::IsSameName(label, identifier) != 0 ||
           CDiscProbe::IsSameName(LowerCase(label), LowerCase(identifier)) != 0;
}

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CChannelWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_CONTROL(BN_CLICKED, 1190, OnPlayDisc)
    ON_CONTROL(BN_DOUBLECLICKED, 1190, OnPlayDisc)
    ON_MESSAGE(WM_CHANNELCMD, OnChannelCommand)
END_MESSAGE_MAP()
// clang-format on

CChannelWindow::CChannelWindow() {
    m_defaultRequest.type = 0;
    m_defaultRequest.title = -1;
    m_defaultRequest.chapter = -1;
    m_defaultRequest.from = -1;
    m_defaultRequest.to = -1;
    m_defaultRequest.file = "DVDVideo";

    m_strCDPath = FindCDPath();
    m_set.SetPathName(AfxLoadString(kSetFileNameString));
    m_bDiscPresent = m_discProbe.GetDriveVolumeName(m_strCDPath, m_strDiscLabel) ? TRUE : FALSE;
    m_discProbe.ReadDiscID(m_strCDPath, m_strDiscID);
    m_strDiscID = LowerCase(m_strDiscID);
}

CChannelWindow::~CChannelWindow() {
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
    FreeThumbnails();
    m_pVideoPlayer.Reset();
}

void CChannelWindow::FreeThumbnails() {
    for (void* record : m_arThumbnails) {
        delete static_cast<CThumbNail*>(record);
    }
    m_arThumbnails.clear();
}

std::string CChannelWindow::FindCDPath() {
    const std::string value = ReadCDPathValue();
    return !value.empty() ? value : FirstCdromDrive();
}

std::string CChannelWindow::ReadCDPathValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::string();
    }
    // One zero byte past the size given keeps a value that fills the buffer terminated; a value
    // that does not fit leaves the buffer empty.
    BYTE buffer[kCDPathBuffer + 1] = {};
    DWORD size = kCDPathBuffer;
    RegQueryValueExA(key, "CD Path", nullptr, nullptr, buffer, &size);
    RegCloseKey(key);
    return reinterpret_cast<const char*>(buffer);
}

std::string CChannelWindow::FirstCdromDrive() {
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if ((drives & (DWORD{1} << i)) == 0) {
            continue;
        }
        const char letter = static_cast<char>('a' + i);
        const char root[] = {letter, ':', '\\', '\0'};
        if (GetDriveTypeA(root) == DRIVE_CDROM) {
            return std::string{letter, ':'};
        }
    }
    return "d:";
}

int CChannelWindow::OnCreate(LPCREATESTRUCTA cs) {
    if (CWnd::OnCreate(cs) == -1) {
        return -1;
    }
    const RECT none{0, 0, 0, 0};
    if (!m_browser.Create(AfxRegisterWndClass(kPaneClassStyle), nullptr, WS_CHILD | WS_VISIBLE,
                          none, this, kPaneId, cs != nullptr ? cs->lpCreateParams : nullptr)) {
        return -1;
    }
    m_browser.SetInstallPath(m_set.GetInstallPath());
    m_browser.SetCDPath(m_strCDPath);
    return InitChannel(cs) ? 0 : -1;
}

BOOL CChannelWindow::InitChannel(LPCREATESTRUCTA) {
    const BOOL result = LayoutPane();
    try {
        m_set.GetAllThumbnails(&m_arThumbnails, 0);
        ChooseFirstPage();
    } catch (CException* e) {
        e->Delete();
    }
    return result;
}

void CChannelWindow::ChooseFirstPage() {
    if (!m_bDiscPresent) {
        ShowNoDvdPage();
        return;
    }
    const int entries = m_set.GetNumberEntrees();
    for (int i = 0; i < entries; ++i) {
        const std::string label = m_set.GetVolume(i);
        if (m_discProbe.IsSameVolumeName(label, m_strDiscLabel) ||
            LabelNamesIdentifier(label, m_strDiscID)) {
            ShowEntryPage(i);
            return;
        }
    }
    ShowNoChannelPage();
}

void CChannelWindow::ShowEntryPage(int entry) {
    // The set can hold fewer records than it counts entries (an entry without its "ver_" line
    // and all after it): such an entry has no page of its own.
    if (entry < 0 || static_cast<std::size_t>(entry) >= m_arThumbnails.size()) {
        ShowNoChannelPage();
        return;
    }
    SelectEntry(static_cast<const CThumbNail*>(m_arThumbnails[static_cast<std::size_t>(entry)]));
}

kov::ComPtr<IHostBanner> CChannelWindow::QueryBanner() {
    if (m_pHostSite == nullptr) {
        return {};
    }
    return channel::QueryHostInterface<IHostBanner>(m_pHostSite, IID_IHostBanner);
}

void CChannelWindow::SelectEntry(const CThumbNail* record) {
    if (record == nullptr) {
        return;
    }
    // Copies: the host may close the channel, and with it the record, during its call.
    const std::string banner = record->banner;
    const std::string page = record->html;
    const std::weak_ptr<void> alive = Lifetime();
    if (kov::ComPtr<IHostBanner> host = QueryBanner()) {
        host->SetBanner(banner.c_str());
    }
    if (alive.expired()) {
        return;
    }
    m_browser.Navigate(page);
}

void CChannelWindow::ShowNoChannelPage() {
    ShowNoDiscPage(m_set.GetNoKovHtmlName());
}

void CChannelWindow::ShowNoDvdPage() {
    ShowNoDiscPage(m_set.GetNoDvdHtmlName());
}

void CChannelWindow::ShowNoDiscPage(const std::string& page) {
    m_nState = 0;
    const std::weak_ptr<void> alive = Lifetime();
    if (kov::ComPtr<IHostBanner> host = QueryBanner()) {
        host->ClearBanner();
    }
    if (alive.expired()) {
        return;
    }
    m_browser.Navigate(page);
}

HRESULT CChannelWindow::SetVideoPlayer(IUnknown* unknown) {
    HRESULT result = E_POINTER;
    m_pVideoPlayer =
        channel::QueryHostInterface<IHostVideoPlayer>(unknown, IID_IHostVideoPlayer, &result);
    return result;
}

void CChannelWindow::StopVideo() {
    // A reference of its own: the player stays whole through its call whatever the host does.
    const kov::ComPtr<IHostVideoPlayer> player = m_pVideoPlayer;
    if (player) {
        player->StopPlayback();
    }
}

void CChannelWindow::OnInsertMedia() {
    const std::string cdPath = FindCDPath();
    if (cdPath != m_strCDPath) {
        UseCDPath(cdPath);
    }
    std::string label;
    const BOOL present = m_discProbe.GetDriveVolumeName(m_strCDPath, label) ? TRUE : FALSE;
    std::string identifier;
    m_discProbe.ReadDiscID(m_strCDPath, identifier);

    const bool nothingChanges =
        !present && m_discProbe.IsSameVolumeName(label, m_strDiscLabel) && identifier.empty();
    // The disc is stored before the page is shown: the host may close the channel during the
    // banner call, after which nothing of the window may be touched.
    m_strDiscLabel = label;
    m_bDiscPresent = present;
    if (nothingChanges) {
        return;
    }
    if (label.empty()) {
        ShowNoChannelPage();
        return;
    }
    const int entries = m_set.GetNumberEntrees();
    for (int i = 0; i < entries; ++i) {
        const std::string entryLabel = m_set.GetVolume(i);
        if (m_discProbe.IsSameVolumeName(entryLabel, label) ||
            LabelNamesIdentifier(entryLabel, identifier)) {
            ShowEntryPage(i);
            return;
        }
    }
    ShowNoChannelPage();
}

void CChannelWindow::UseCDPath(const std::string& cdPath) {
    m_strCDPath = cdPath;
    m_browser.SetCDPath(m_strCDPath);
    // The set expands "{cd}" with a CD path of its own, which it finds as the window does:
    // located again, it follows the disc to the new drive, and so do the entries' pages and
    // banners read with it.
    m_set.SetPathName(AfxLoadString(kSetFileNameString));
    FreeThumbnails();
    try {
        m_set.GetAllThumbnails(&m_arThumbnails, 0);
    } catch (CException* e) {
        e->Delete();
    }
}

void CChannelWindow::OnEjectMedia() {
    m_strDiscLabel.clear();
    m_bDiscPresent = FALSE;
    ShowNoDvdPage();
}

BOOL CChannelWindow::LayoutPane() {
    GetClientRect(&m_rcClient);
    const int width = m_rcClient.Width();
    const int height = m_rcClient.Height();
    m_browser.SetWindowPos(nullptr, m_rcClient.left, m_rcClient.top, width, height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    m_browser.ResizeBrowser(width, height);
    return 1;
}

void CChannelWindow::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    LayoutPane();
}

BOOL CChannelWindow::OnEraseBkgnd(HDC hdc) {
    RECT client;
    GetClientRect(&client);
    FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return TRUE;
}

void CChannelWindow::OnPaint() {
    CPaintDC dc(this);
    DrawBitmapSlots(&dc);
}

void CChannelWindow::DrawBitmapSlots(CDC* dc) {
    m_dib[0].OnDraw(dc, FALSE, TRUE, nullptr);
    m_dib[1].OnDraw(dc, TRUE, TRUE, nullptr);
}

void CChannelWindow::OnDestroy() {
    DropQueuedCommands();
    CWnd::OnDestroy();
}

void CChannelWindow::DropQueuedCommands() {
    // The platform drops what is still queued for a window that goes; a print command's copy
    // of its path is the channel's to free.
    MSG msg;
    while (PeekMessageA(&msg, m_hWnd, WM_CHANNELCMD, WM_CHANNELCMD, PM_REMOVE)) {
        if (msg.wParam == CMD_PRINT && msg.lParam != 0) {
            ::operator delete(reinterpret_cast<char*>(msg.lParam));
        }
    }
}

void CChannelWindow::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_nState;
    } else {
        ar >> m_nState;
    }
}
