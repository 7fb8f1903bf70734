/*
 * Hosts the channel control in a window and acts as its container from start to exit. Run sets the
 * order: log, script, backend, window and site, then the control, its opening, the saved state,
 * showing it, the player and the main loop; afterwards the state is saved before the channel
 * closes. Within the loop a timer calls Tick for signals, the screenshot and the script, while the
 * window, the site, the web control and the drive monitor call back into the On methods. These
 * paths share the open flag, the web control last loaded and the exit status.
 */
#include "CHostApp.h"

#include "CInetAddress.h"
#include "CMpvPlayer.h"
#include "CPageLinks.h"
#include "combaseapi.h"
#include "control/Kovdvd2Ids.h"
#include "kov/HexDigit.h"
#include "kov/kovdrives.h"
#include "kov/kovplatform.h"
#include "kov/kovwebcontrol.h"
#include "kov/kovwindows.h"
#include "winuser.h"

#include <gio/gio.h>
#include <glib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// CreateControl's log line and error messages spell this name out again, so a change here must be
// made there too.
constexpr char16_t kProgId[] = u"KOVDVD2.Kovdvd2Ctrl.1";
constexpr int kTickMs = 10;
constexpr int kHeadlessDriveLookMs = 250; // the GTK backend's watcher looks by itself
constexpr int kScreenshotPaintTimeoutMs = 5000;

// The signal handler may do very little, so it sets this flag alone; Tick finds it, writes the log
// and ends the loop.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

// Milliseconds of a clock that does not jump when the system time is set, so the waits measured
// with it stay right.
long long NowMs() {
    return g_get_monotonic_time() / 1000;
}

// Results as a reader expects them: small codes in decimal, failures in hexadecimal.
std::string ResultText(HRESULT hr) {
    // S_OK gives "0" and S_FALSE "1"; E_FAIL is negative as an HRESULT and gives "0x80004005".
    if (hr >= 0 && hr < 16) {
        return std::to_string(hr);
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(hr));
    return text;
}

std::string HexBytes(const unsigned char* bytes, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// The DOS path of a page address the web control reports: "file:///C:/Dir/a%20b.htm" is
// "C:\Dir\a b.htm"; a DOS path is itself. Nothing for any other address.
std::optional<std::string> DosPathOfPage(const std::string& url) {
    std::string path;
    if (url.rfind("file:///", 0) == 0) {
        // Cuts off a query or fragment. Without one the count is huge, and substr stops at the end
        // of the string.
        const std::string encoded = url.substr(8, url.find_first_of("?#", 8) - 8);
        for (std::size_t i = 0; i < encoded.size(); ++i) {
            // A percent sign without two hex digits after it is kept as it stands. A slash written
            // as %2F stays a slash, since only plain ones are turned into backslashes.
            if (encoded[i] == '%' && i + 2 < encoded.size() &&
                kov::HexDigitValue(encoded[i + 1]) >= 0 &&
                kov::HexDigitValue(encoded[i + 2]) >= 0) {
                path += static_cast<char>(kov::HexDigitValue(encoded[i + 1]) * 16 +
                                          kov::HexDigitValue(encoded[i + 2]));
                i += 2;
            } else {
                path += encoded[i] == '/' ? '\\' : encoded[i];
            }
        }
    } else {
        path = url;
    }
    // A web address fails here because its second character is no colon, and so does a file
    // address that names no drive.
    if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) {
        return std::nullopt;
    }
    return path;
}

// An address with a scheme ("http:", "file:", "javascript:") or a rooted path; anything else
// is relative to the page.
bool IsRelative(const std::string& href) {
    const std::size_t colon = href.find(':');
    const std::size_t slash = href.find_first_of("/\\?#");
    // A colon marks a scheme only before the first slash, question mark or hash: "a/b:c.htm" is
    // relative, "javascript:x" is not.
    const bool scheme = colon != std::string::npos && (slash == std::string::npos || colon < slash);
    return !scheme && !href.empty() && href[0] != '/' && href[0] != '\\' && href[0] != '#';
}

// Gives an empty string when the file cannot be opened, the same as for an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

CHostApp::CHostApp(CHostOptions options)
    : m_options(std::move(options)),
      m_stateFile(m_options.stateFile.empty() ? CChannelStateFile::DefaultPath()
                                              : m_options.stateFile),
      m_drives(m_log, [this](CDriveMonitor::Change change) { OnDriveChange(change); }) {}

// The observers hold this object's address, so they are taken away before it goes; a page load or
// message box after that would otherwise call into a destroyed host.
CHostApp::~CHostApp() {
    kov::ObserveWebControlLoads(nullptr);
    kov::ObserveMessageBoxes(nullptr);
    if (m_loop != nullptr) {
        g_main_loop_unref(m_loop);
    }
}

// A failed Prepare has set the exit status itself. After a failed start CloseChannel still runs,
// as the control and the window may exist already. SaveState has to come before CloseChannel,
// because it asks the live channel for its state.
int CHostApp::Run() {
    if (!Prepare()) {
        return m_exitStatus;
    }
    if (!CreateControl() || !OpenChannel()) {
        CloseChannel();
        return 1;
    }
    RestoreState();
    const HRESULT shown = m_channel->ShowChannel(SW_SHOW);
    m_log.Write("host->channel ShowChannel(SW_SHOW) = " + ResultText(shown));
    HandOverPlayer();
    m_window->Show();
    RunLoop();
    SaveState();
    CloseChannel();
    return m_exitStatus;
}

// The log opens first, since the later steps write to it. The status is 2 when the log file, the
// script or the screenshot option cannot be used as given, and 1 when the window cannot be made.
bool CHostApp::Prepare() {
    std::string error;
    if (!m_log.Open(m_options.logFile, &error)) {
        std::fprintf(stderr, "kovhost: %s\n", error.c_str());
        m_exitStatus = 2;
        return false;
    }
    if (!m_options.scriptFile.empty()) {
        m_script = CHostScript::Load(m_options.scriptFile, &error);
        if (!m_script) {
            std::fprintf(stderr, "kovhost: %s\n", error.c_str());
            m_exitStatus = 2;
            return false;
        }
        m_script->SetWaitTimeout(m_options.waitTimeoutMs);
    }
    // With the headless option GTK is not even tried; without it, a GTK backend that cannot be
    // selected leaves the host headless.
    m_gtk = !m_options.headless && kov::SelectWindowBackend(kov::WindowBackend::Gtk);
    if (!m_gtk) {
        kov::SelectWindowBackend(kov::WindowBackend::Headless);
    }
    m_log.Write(std::string("host backend ") + (m_gtk ? "gtk" : "headless") + ", prefix " +
                kov::PrefixPath());
    if (!m_gtk && !m_options.screenshotFile.empty()) {
        std::fprintf(stderr, "kovhost: --screenshot needs a display (the GTK backend)\n");
        m_exitStatus = 2;
        return false;
    }
    // Both observers are in place before the control is created, so that pages and message boxes
    // from its very opening reach the log. OnPageLoaded also needs that first page to learn which
    // web control is the channel's.
    kov::ObserveWebControlLoads(
        [this](HWND control, const std::string& url) { OnPageLoaded(control, url); });
    kov::ObserveMessageBoxes([this](const kov::RecordedMessageBox& box) {
        m_log.Write("channel->user MessageBox(" + CHostLog::Quote(box.text) + ", " +
                    CHostLog::Quote(box.caption) + ")");
    });
    m_window = std::make_unique<CHostWindow>(CHostWindow::Handlers{
        [this](int width, int height) { OnResized(width, height); },
        [this](WPARAM event, LPARAM data) { m_drives.OnDeviceChange(event, data); },
        [this] { Quit(); }});
    if (!m_window->Create(m_gtk, m_options.width, m_options.height, &error)) {
        std::fprintf(stderr, "kovhost: %s\n", error.c_str());
        m_exitStatus = 1;
        return false;
    }
    m_site = kov::ComPtr<CHostSite>(new CHostSite(
        m_log,
        CHostSite::Handlers{[this](const std::string& banner) { OnBanner(banner); },
                            [this] { OnClearBanner(); },
                            [this](const std::string& address) { OnInternetChannel(address); }}));
    return true;
}

bool CHostApp::CreateControl() {
    CoInitialize(nullptr);
    CLSID clsid{};
    const HRESULT found = CLSIDFromProgID(kProgId, &clsid);
    m_log.Write("host->com CLSIDFromProgID(\"KOVDVD2.Kovdvd2Ctrl.1\") = " + ResultText(found));
    if (FAILED(found)) {
        std::fprintf(stderr,
                     "kovhost: the control KOVDVD2.Kovdvd2Ctrl.1 is not registered in the prefix "
                     "%s\n  register it first: kovreg register /path/to/KOVDVD2.OCX "
                     "(with KOV_PREFIX set to that prefix)\n",
                     kov::PrefixPath().c_str());
        return false;
    }
    const HRESULT created =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IChannel, m_channel.PutVoid());
    m_log.Write("host->com CoCreateInstance(IChannel) = " + ResultText(created));
    // A success code with no interface pointer counts as a failure too, since the later calls go
    // through m_channel unchecked.
    if (FAILED(created) || !m_channel) {
        std::fprintf(stderr,
                     "kovhost: the control KOVDVD2.Kovdvd2Ctrl.1 is registered but could not be "
                     "created (%s): is the module its registration names still there?\n",
                     ResultText(created).c_str());
        return false;
    }
    return true;
}

bool CHostApp::OpenChannel() {
    const HRESULT opened =
        m_channel->OpenChannel(m_window->ChannelAreaHandle(), 0, 0, m_options.width,
                               m_options.height, static_cast<IDispatch*>(m_site.Get()));
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08x", m_window->ChannelAreaHandle());
    m_log.Write(std::string("host->channel OpenChannel(") + handle + ", 0, 0, " +
                std::to_string(m_options.width) + ", " + std::to_string(m_options.height) +
                ", site) = " + ResultText(opened));
    // Anything but S_OK counts as not opened, including other success codes such as S_FALSE.
    if (opened != S_OK) {
        std::fprintf(stderr,
                     "kovhost: the channel did not open (OpenChannel = %s): its language library "
                     "or its window could not be made; the log and any message shown say more\n",
                     ResultText(opened).c_str());
        return false;
    }
    // From here on drive changes are passed to the channel and its state is saved at exit; without
    // this flag both are skipped.
    m_channelOpen = true;
    return true;
}

void CHostApp::HandOverPlayer() {
    MpvPlayerOptions options;
    // A function rather than a path: the disc is looked up when the player asks, so one put in
    // later is found.
    options.dvdDevice = [] { return CDriveMonitor::DiscPath(); };
    // The player's video area lies inside the host window, which is why CloseChannel lets the
    // player go before the window.
    options.videoParent = m_window->VideoParent();
    options.throwOnPlay = m_options.playerThrows;
    options.log = [this](const std::string& line) { m_log.Write(line); };
    m_player = kov::ComPtr<IUnknown>(static_cast<IHostVideoPlayer*>(new CMpvPlayer(options)));
    const HRESULT given = m_channel->VideoInterface(m_player.Get());
    m_log.Write("host->channel VideoInterface(player) = " + ResultText(given));
}

// A broken file and a missing one are both only logged, and the channel starts without SetState.
// It must be open by now and is not yet shown.
void CHostApp::RestoreState() {
    const CChannelStateFile::Loaded loaded = m_stateFile.Load();
    if (!loaded.problem.empty()) {
        m_log.Write("host: the state file " + m_stateFile.Path() + " is broken (" + loaded.problem +
                    "): ignored, it is replaced on exit");
        return;
    }
    if (!loaded.bytes) {
        m_log.Write("host: no saved state in " + m_stateFile.Path());
        return;
    }
    // SetState takes the block's address as a handle, not as const data, so it gets a copy of the
    // loaded bytes. The copy lasts until this method returns.
    std::vector<unsigned char> block = *loaded.bytes;
    const HRESULT set = m_channel->SetState(reinterpret_cast<OLE_HANDLE>(block.data()),
                                            static_cast<DWORD>(block.size()));
    m_log.Write("host->channel SetState(" + HexBytes(block.data(), block.size()) +
                ") = " + ResultText(set));
}

void CHostApp::SaveState() {
    if (!m_channelOpen) {
        return;
    }
    OLE_HANDLE block = 0;
    DWORD size = 0;
    const HRESULT got = m_channel->GetState(&block, &size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(block);
    // The block and its size are looked at only after S_OK; with any other result nothing is read,
    // freed or saved.
    m_log.Write("host->channel GetState() = " + ResultText(got) +
                (got == S_OK ? ", " + HexBytes(bytes, size) : std::string()));
    if (got != S_OK) {
        return;
    }
    // The bytes are copied out before the block is freed. A failed save is reported but leaves the
    // exit status alone.
    const std::vector<unsigned char> saved(bytes, bytes + size);
    std::free(reinterpret_cast<void*>(block)); // the caller's from GetState on
    std::string error;
    if (!m_stateFile.Save(saved, &error)) {
        std::fprintf(stderr, "kovhost: %s\n", error.c_str());
        m_log.Write("host: " + error);
    }
}

// Serves the normal end and a start that failed halfway, so each member is tested before use. The
// channel goes first because it was given the site, the player and the window area; the site is
// let go after it, and the window last.
void CHostApp::CloseChannel() {
    if (m_channel) {
        const HRESULT closed = m_channel->CloseChannel();
        m_log.Write("host->channel CloseChannel() = " + ResultText(closed));
        m_channelOpen = false;
        m_channel.Reset();
        m_log.Write("host->channel Release()");
    }
    // The channel has let the player go; with the host's own reference the player ends, and
    // mpv and its video with it, while the window its video area lies in is still there.
    if (m_player) {
        m_log.Write("host->player Release()");
        m_player.Reset();
    }
    m_site.Reset();
    if (m_window) {
        m_window.reset();
        m_log.Write("host: window destroyed");
    }
    // Whatever the module still holds goes now; a later start loads it afresh.
    CoFreeUnusedLibraries();
}

void CHostApp::RunLoop() {
    std::signal(SIGINT, &RequestStop);
    std::signal(SIGTERM, &RequestStop);
    m_loop = g_main_loop_new(nullptr, FALSE);
    const guint tick = g_timeout_add(kTickMs, &CHostApp::OnTick, this);
    g_main_loop_run(m_loop);
    // The timer carries this object's address and would otherwise stay in GLib's main context
    // after the loop has ended.
    g_source_remove(tick);
    // What the channel posted while ending is handled before it closes.
    kov::PumpMessages();
}

int CHostApp::OnTick(void* self) {
    static_cast<CHostApp*>(self)->Tick();
    // Any other answer would make GLib remove the timer, and RunLoop's own removal would then find
    // no source.
    return G_SOURCE_CONTINUE;
}

void CHostApp::Tick() {
    // A screenshot or a message box runs the loop inside a tick: that tick goes on alone.
    if (m_inTick) {
        return;
    }
    m_inTick = true;
    if (!m_gtk) {
        kov::PumpMessages(); // headless: nothing drains the queue but the host
        // The tick comes every 10 ms, but the drives are looked at only every 250 ms, about one
        // tick in 25.
        if (NowMs() - m_lastDriveLook >= kHeadlessDriveLookMs) {
            m_lastDriveLook = NowMs();
            m_drives.LookNow();
        }
    }
    if (stopRequested != 0) {
        m_log.Write("host: stopped by a signal");
        Quit();
    }
    // A web control is known only once a page has loaded in the channel's area, so the picture
    // waits for that. The flag is set before saving, so a failed attempt is not repeated at the
    // next tick.
    if (!m_options.screenshotFile.empty() && !m_screenshotTaken && m_webControl != nullptr) {
        m_screenshotTaken = true;
        std::string problem;
        if (SaveScreenshot(m_options.screenshotFile, &problem)) {
            m_log.Write("host: screenshot " + m_options.screenshotFile);
        } else {
            Fail(problem);
        }
    }
    // A signal or a failed screenshot earlier in this tick has already ended the loop; the script
    // then takes no further step.
    if (m_script && g_main_loop_is_running(m_loop)) {
        const CHostScript::State state = m_script->Step(*this, m_log, NowMs());
        if (state == CHostScript::State::Failed) {
            // The failure text belongs to the script, so it is used before the script is dropped.
            // Later ticks find no script and skip this part.
            Fail(m_script->Failure());
        }
        if (state != CHostScript::State::Running) {
            m_script.reset();
        }
    }
    m_inTick = false;
}

void CHostApp::OnPageLoaded(HWND control, const std::string& url) {
    // The observer hears of web controls in general; one outside the channel's area must not
    // become the target of FollowLink or set off the screenshot.
    if (!IsInChannelArea(control)) {
        return;
    }
    m_webControl = control;
    m_log.Write("page " + url);
}

bool CHostApp::IsInChannelArea(HWND hWnd) const {
    const HWND area = m_window != nullptr ? m_window->ChannelArea() : nullptr;
    // Climbs from the window through its parents, so the area itself and windows nested at any
    // depth below it count. Without an area nothing matches, as the climb ends at null.
    for (HWND w = hWnd; w != nullptr; w = GetParent(w)) {
        if (w == area) {
            return true;
        }
    }
    return false;
}

void CHostApp::OnBanner(const std::string& banner) {
    const CBanner shown(banner);
    m_log.Write("host: banner " + shown.Description());
    m_window->ShowBanner(shown);
}

void CHostApp::OnClearBanner() {
    m_log.Write("host: banner cleared");
    m_window->ClearBanner();
}

void CHostApp::OnInternetChannel(const std::string& address) {
    const CInetAddress inet(address);
    m_log.Write("host: internet channel " + inet.Summary());
    m_window->ShowInternetChannel(inet);
    // The address is logged and shown in the host window in any case; this option holds back only
    // the desktop's browser.
    if (m_options.noBrowser) {
        return;
    }
    if (!inet.IsWebAddress()) {
        m_log.Write("host: not a web address, so not opened in the desktop's browser");
        return;
    }
    // The address is taken as Windows-1252 text, while GLib wants UTF-8. If it cannot be converted
    // the result is null, no launch is tried, and the log says "not a valid address".
    gchar* uri = g_convert(address.data(), static_cast<gssize>(address.size()), "UTF-8",
                           "WINDOWS-1252", nullptr, nullptr, nullptr);
    GError* failure = nullptr;
    if (uri != nullptr && g_app_info_launch_default_for_uri(uri, nullptr, &failure)) {
        m_log.Write("host: internet channel opened in the desktop's browser");
    } else {
        m_log.Write(std::string("host: the desktop's browser did not open it: ") +
                    (failure != nullptr ? failure->message : "not a valid address"));
        // Does nothing when there was no error, and g_free below likewise accepts null, so both
        // ways out share this clean-up.
        g_clear_error(&failure);
    }
    g_free(uri);
}

void CHostApp::OnDriveChange(CDriveMonitor::Change change) {
    // The host window hears of drive changes before the channel has opened as well; those are
    // dropped.
    if (!m_channelOpen) {
        return;
    }
    if (change == CDriveMonitor::Change::Inserted) {
        m_log.Write("host->channel InsertMedia() = " + ResultText(m_channel->InsertMedia()));
    } else {
        m_log.Write("host->channel EjectMedia() = " + ResultText(m_channel->EjectMedia()));
    }
}

void CHostApp::OnResized(int width, int height) {
    // The channel's window is the area's child; it lays its pane out on its own WM_SIZE.
    EnumChildWindows(
        m_window != nullptr ? m_window->ChannelArea() : nullptr,
        [](HWND child, LPARAM area) {
            // The enumeration also visits windows deeper down. Only direct children of the area
            // are resized; what lies inside them is the channel's to lay out.
            if (GetParent(child) == reinterpret_cast<HWND>(area)) {
                RECT client{};
                GetClientRect(reinterpret_cast<HWND>(area), &client);
                MoveWindow(child, 0, 0, client.right, client.bottom, TRUE);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(m_window != nullptr ? m_window->ChannelArea() : nullptr));
    (void)width;
    (void)height;
}

bool CHostApp::FollowLink(const std::string& what, std::string* problem) {
    // The control was remembered when its page loaded and may have been destroyed since, so the
    // handle is tested again.
    if (m_webControl == nullptr || !IsWindow(m_webControl)) {
        *problem = "no page is shown yet";
        return false;
    }
    const std::string location = kov::WebControlLocation(m_webControl);
    const std::optional<std::string> page = DosPathOfPage(location);
    // The link is looked up in the page's file on disk, which takes two steps: the reported
    // address to a DOS path, then that to a Unix path. A web page fails at the first.
    const std::optional<std::string> file = page ? kov::DosToUnixPath(*page) : std::nullopt;
    if (!file || !fs::is_regular_file(*file)) {
        *problem = "the page shown, " + location + ", is no file to read links from";
        return false;
    }
    const std::optional<PageLink> link = CPageLinks(ReadFile(*file)).Find(what, problem);
    if (!link) {
        *problem += " (page " + location + ")";
        return false;
    }
    std::string target = link->href;
    // The engine resolves a relative address against its page; the headless control has no
    // page to resolve against, so the host does what the engine would.
    if (!m_gtk && IsRelative(target)) {
        std::string relative = target;
        for (char& c : relative) {
            c = c == '/' ? '\\' : c;
        }
        // From the page "C:\Demo\menu.htm" the link "sub/a.htm" becomes "C:\Demo\sub\a.htm": the
        // page's folder with its last backslash, then the link with its slashes turned.
        target = page->substr(0, page->find_last_of('\\') + 1) + relative;
    }
    m_log.WriteScript("follow: the link " + CHostLog::Quote(link->text) + " of line " +
                      std::to_string(link->line) + " to " + target);
    kov::WebControlFollowLink(m_webControl, target);
    return true;
}

// An empty variable counts as unset. For the prefix /srv/kov the fallback is /srv/demo-discs, a
// folder beside the prefix and not inside it.
std::string CHostApp::DiscsFolder() {
    if (const char* discs = std::getenv("KOV_DEMO_DISCS"); discs != nullptr && discs[0] != '\0') {
        return discs;
    }
    return fs::path(kov::PrefixPath()).parent_path().string() + "/demo-discs";
}

// The shared last step of inserting and ejecting: both only point the channel's drive at another
// folder, a disc's or an empty one.
bool CHostApp::PutInDrive(const std::string& folder, std::string* problem) {
    const char drive = CDriveMonitor::ChannelDrive();
    if (!kov::MapDrive(drive, folder)) {
        *problem = std::string("cannot point drive ") + drive + ": at " + folder;
        return false;
    }
    m_log.WriteScript(std::string("drive ") + drive + ": holds " + folder);
    // Without this the change would be noticed only at the watcher's next round. The news then
    // reaches the channel by way of the host window's device change and OnDriveChange.
    m_drives.LookNow();
    return true;
}

bool CHostApp::InsertDisc(const std::string& disc, std::string* problem) {
    // A name with a slash is taken as a path; a bare name is a folder within DiscsFolder.
    const std::string folder =
        disc.find('/') != std::string::npos ? disc : DiscsFolder() + "/" + disc;
    std::error_code ec;
    // The bare name "empty" is refused because EjectDisc uses that folder to stand for a drive
    // without a disc.
    if (disc == "empty" || !fs::is_directory(folder, ec)) {
        *problem = "no disc folder " + folder;
        return false;
    }
    return PutInDrive(folder, problem);
}

bool CHostApp::EjectDisc(std::string* problem) {
    // An empty folder is a CD-ROM drive with no disc in it, as demo/drive.sh leaves it.
    std::string empty = DiscsFolder() + "/empty";
    std::error_code ec;
    // Where there is no discs folder, the empty one is made inside the prefix, so ejecting does
    // not create a discs folder as a side effect.
    if (!fs::is_directory(DiscsFolder(), ec)) {
        empty = kov::PrefixPath() + "/kovhost/empty-drive";
    }
    fs::create_directories(empty, ec);
    return PutInDrive(empty, problem);
}

bool CHostApp::SaveScreenshot(const std::string& file, std::string* problem) {
    return m_window->SaveScreenshot(file, kScreenshotPaintTimeoutMs, problem);
}

bool CHostApp::AnswerMessageBox() {
    return kov::AnswerOpenMessageBox();
}

// Keeps the status set so far: closing the window after a failure still ends with 1.
void CHostApp::Quit() {
    QuitWith(m_exitStatus);
}

void CHostApp::QuitWith(int status) {
    m_exitStatus = status;
    // A message box on screen holds the loop inside it: it is answered so that the loop ends.
    for (int i = 0; i < 16 && kov::AnswerOpenMessageBox(); ++i) {
    }
    // Before RunLoop there is no loop to end, and only the status is recorded.
    if (m_loop != nullptr) {
        g_main_loop_quit(m_loop);
    }
}

// Does not end the process: the loop stops, and Run still saves the state and closes the channel
// before it returns 1.
void CHostApp::Fail(const std::string& message) {
    std::fprintf(stderr, "kovhost: %s\n", message.c_str());
    m_log.Write("host: failed: " + message);
    QuitWith(1);
}
