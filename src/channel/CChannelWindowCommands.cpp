// The channel window's commands (what the pane posts, and the play-disc command) and video
// playback through the host's player.
#include "channel/CChannelWindow.h"

#include "browser/ChannelCommands.h"
#include "channel/HostCalls.h"
#include "framework/AfxLoadString.h"
#include "framework/COleDispatchDriver.h"
#include "host/IHostChannelSelect.h"
#include "host/IHostErrorReport.h"
#include "kov/kovplatform.h"
#include "print/PrintTextFile.h"
#include "winuser.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The site is called by this fixed number, so it is never asked to look up a name.
constexpr DISPID kOpenInetChannel = 2;
constexpr LONG kModeTitle = 0x10000000;
constexpr LONG kModeChapter = 0x1100;

// The language library's strings of this file.
constexpr UINT kDiscMessageText = 261;
constexpr UINT kDiscMessageCaption = 263;
constexpr UINT kUnsupportedCaption = 1191;
constexpr UINT kMacroBefore = 1192;
constexpr UINT kMacroAfter = 1193;
constexpr UINT kPlaybackCaption = 1194;
constexpr UINT kMissingBeforeChannel = 1195;
constexpr UINT kMissingBeforeFile = 1196;
constexpr UINT kMissingAfterFile = 1197;
constexpr UINT kCannotOpen = 1198;

// Only the ASCII letters are folded, whatever the locale. The sizes are compared first, so the
// loop can index both strings by the length of one.
bool EqualsNoCase(const std::string& a, const char* b) {
    const std::string other = b;
    if (a.size() != other.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(other[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) {
            return false;
        }
    }
    return true;
}

// The search is case-sensitive.
bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Whether the file opens for reading: a regular file on a drive, as the runtime library's
// fopen finds it.
bool CanBeOpened(const std::string& file) {
    FILE* stream = kov::OpenDosFile(file.c_str(), "rb");
    if (stream == nullptr) {
        return false;
    }
    std::fclose(stream);
    return true;
}

// The print payload is freed as raw storage, so whoever posts it must allocate it with the global
// operator new.
struct OperatorDelete {
    void operator()(char* p) const { ::operator delete(p); }
};

} // namespace

// Only the print command uses the payload and takes ownership of it; the other codes get their
// data from the pane, so a payload must not be posted with them.
LRESULT CChannelWindow::OnChannelCommand(WPARAM code, LPARAM payload) {
    // The pane's parameter and request are read now, as they are when the command is handled.
    switch (code) {
    case CMD_INET_CHANNEL:
        HandToHost(m_set.ResolvePath(m_browser.GetParameter()));
        break;
    case CMD_NAVIGATE:
        m_browser.Navigate(m_set.ResolvePath(m_browser.GetParameter()));
        break;
    case CMD_PLAY_VIDEO:
        if (CheckDisc()) {
            Play(m_browser.m_request);
        }
        break;
    case CMD_PRINT:
        PrintFile(payload);
        break;
    case CMD_SELECT_CHANNEL:
        SelectChannel(m_browser.GetParameter());
        break;
    default:
        break;
    }
    // No member is read after the switch, because a command's message box or host call may have
    // ended with this object deleted.
    return 0;
}

void CChannelWindow::OnPlayDisc() {
    if (CheckDisc()) {
        Play(m_defaultRequest);
    }
}

bool CChannelWindow::CheckDisc() {
    // A path of "d:" gives the drive 'd'; an empty path gives a NUL as the drive.
    const char drive = !m_strCDPath.empty() ? m_strCDPath[0] : '\0';
    std::string label;
    // The volume name is asked for only once the drive has proved to hold DVD-Video. The label
    // itself is discarded: being readable is the test.
    if (m_discProbe.IsDVDVideoDisc(drive) && m_discProbe.GetDriveVolumeName(m_strCDPath, label)) {
        return true;
    }
    ShowMessage(AfxLoadString(kDiscMessageText), AfxLoadString(kDiscMessageCaption));
    return false;
}

void CChannelWindow::ShowMessage(const std::string& text, const std::string& caption) {
    MessageBoxA(m_hWnd, text.c_str(), caption.c_str(), MB_OK);
}

void CChannelWindow::HandToHost(const std::string& address) {
    if (m_pHostSite == nullptr) {
        return;
    }
    HRESULT result = E_FAIL;
    kov::ComPtr<IDispatch> site =
        channel::QueryHostInterface<IDispatch>(m_pHostSite, IID_IDispatch, &result);
    // Only a site that answers with S_OK takes the call; one that hands an interface back with
    // another success code gets it released all the same.
    if (!site || result != S_OK) {
        return;
    }
    // Detach passes the reference to the driver, and TRUE makes the driver release it, so it is
    // given up exactly once, also when the call throws.
    COleDispatchDriver host(site.Detach(), TRUE);
    // Describes the variable arguments that follow it in the call: one string. Number and type
    // must agree with what is passed, since nothing checks them.
    static const BYTE kParams[] = VTS_BSTR;
    try {
        host.InvokeHelper(kOpenInetChannel, DISPATCH_METHOD, VT_EMPTY, nullptr, kParams,
                          address.c_str());
    } catch (CException* e) {
        // A failed call on the host ends here, and the channel goes on as before.
        e->Delete();
    }
}

void CChannelWindow::SelectChannel(const std::string& channel) {
    // The local reference keeps the player alive if the host replaces it or closes the channel
    // during the call.
    const kov::ComPtr<IHostVideoPlayer> player = m_pVideoPlayer;
    if (!player) {
        return;
    }
    if (auto select =
            channel::QueryHostInterface<IHostChannelSelect>(player.Get(), IID_IHostChannelSelect)) {
        select->SelectChannel(channel::NewAutomationString(channel));
    }
}

void CChannelWindow::PrintFile(LPARAM payload) {
    // The copy is the channel's from the moment it was posted, whatever the printing does.
    const std::unique_ptr<char, OperatorDelete> path(reinterpret_cast<char*>(payload));
    if (path != nullptr) {
        PrintTextFile(path.get());
    }
}

void CChannelWindow::Play(PlayRequest request) {
    const std::weak_ptr<void> alive = Lifetime();
    m_browser.StopBrowser();
    StopVideo();
    // Stopping can let the host delete the channel, so this test must come before m_pVideoPlayer
    // is read.
    if (alive.expired()) {
        return;
    }
    // A reference of its own, so that the player outlives a channel closed during its calls.
    const kov::ComPtr<IHostVideoPlayer> player = m_pVideoPlayer;
    if (!player) {
        return;
    }
    try {
        PlayWith(player.Get(), request);
    } catch (CINException* e) {
        // This function is static and works on the local player reference, so it can run even when
        // the channel was deleted before the exception arrived.
        ReportPlayerError(player.Get(), e);
    }
}

void CChannelWindow::PlayWith(IHostVideoPlayer* player, const PlayRequest& request) {
    const std::weak_ptr<void> alive = Lifetime();
    LONG type = request.type;
    // A type of -1 means it is derived from the file: "dvdvideo" in any case gives 0,
    // "d:\\clip.mpg" gives 1. Other values go to the player unchanged.
    if (type == -1) {
        type = EqualsNoCase(request.file, "DVDVideo") ? 0 : 1;
    }
    // Only exactly 0 goes on; a positive success code such as S_FALSE also stops here, unlike the
    // test on OpenMedia.
    if (player->SelectSource(0, 0, type) != 0) {
        player->StopPlayback();
        return;
    }
    // Stays all zero if the desktop's size cannot be read. A desktop of 1024 by 768 gives a height
    // of 768 and a width of 1024.
    RECT desktop{0, 0, 0, 0};
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    player->SetVideoLeft(0);
    player->SetVideoTop(0);
    player->SetVideoHeight(desktop.bottom - desktop.top);
    player->SetVideoWidth(desktop.right - desktop.left);
    player->SetVideoMode(request.chapter == -1 ? kModeTitle : kModeChapter);
    // The window handle is read next, so the object must still exist after the calls above.
    if (alive.expired()) {
        return;
    }
    if (player->OpenMedia(channel::NewAutomationString(request.file), m_hWnd) >= 0) {
        // Title 1 with chapter 2 becomes PlayChapter(1, 2, -1, -1); with chapter -1 it becomes
        // PlayTitle(1, from, to). From here on only the player and the request are used, and both
        // belong to the caller, so no lifetime test is needed.
        if (request.chapter != -1) {
            player->PlayChapter(request.title, request.chapter, -1, -1);
        } else {
            player->PlayTitle(request.title, request.from, request.to);
        }
        return;
    }
    player->StopPlayback();
    if (alive.expired()) {
        return;
    }
    ShowOpenFailure(request.file);
}

void CChannelWindow::ShowOpenFailure(const std::string& file) {
    std::string text;
    std::string caption;
    // The order of the cases matters. A name with neither a double slash nor a backslash, such as
    // "DVDVideo", is not treated as a path and gets the general text, as does a path containing
    // "video_ts.ifo", before any attempt to open it.
    if ((!Contains(file, "//") && !Contains(file, "\\")) || Contains(file, "video_ts.ifo")) {
        text = AfxLoadString(kCannotOpen);
        caption = AfxLoadString(kPlaybackCaption);
    } else if (CanBeOpened(file)) {
        text = m_set.GetFileTypeErrorString(m_set.GetFileType(file));
        caption = AfxLoadString(kUnsupportedCaption);
    } else if (Contains(file, "{i}")) {
        text = AfxLoadString(kMacroBefore) + file + AfxLoadString(kMacroAfter);
        caption = AfxLoadString(kPlaybackCaption);
    } else {
        text = AfxLoadString(kMissingBeforeChannel) + m_set.GetChannelName() +
               AfxLoadString(kMissingBeforeFile) + file + AfxLoadString(kMissingAfterFile);
        caption = AfxLoadString(kPlaybackCaption);
    }
    ShowMessage(text, caption);
}

void CChannelWindow::ReportPlayerError(IHostVideoPlayer* player, CINException* e) {
    // Deleted however the report goes, also when the player has no IHostErrorReport.
    const auto end = [](CINException* caught) { caught->Delete(); };
    // Declared before the report interface, so it is destroyed after it: the record stays valid
    // until the report has been made and the interface released.
    const std::unique_ptr<CINException, decltype(end)> exception(e, end);
    if (auto report = channel::QueryHostInterface<IHostErrorReport>(player, IID_IHostErrorReport)) {
        report->ReportError(&exception->m_error);
    }
}
