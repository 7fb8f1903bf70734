// The channel window on GTK and WebKitGTK, as a child of a real host window: the entry's page
// from a disc folder, a chapter link followed in it, the drive emptied and found so by the
// drive watcher, and the host closing the channel while a message box is up. Needs a display
// (Xvfb).
#include "FakeHost.h"
#include "browser/ChannelCommands.h"
#include "channel/CChannelWindow.h"
#include "dbt.h"
#include "framework/CModuleState.h"
#include "framework/CRect.h"
#include "kov/ComPtr.h"
#include "kov/kovplatform.h"
#include "kov/kovwebcontrol.h"
#include "kov/kovwindows.h"
#include "platform/windows/GtkMessageBox.h"
#include "set/CSetFileCodec.h"
#include "support/TempPrefix.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kChapterLink[] = "http://kov_playvideo?type=0;f=DVDVideo;title=2;chapter=3";

// The host's window: it reports the drive watcher's news to the channel as a host does through
// InsertMedia and EjectMedia, and closes the channel when told to (a posted WM_USER).
class CHostWindow : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    LRESULT OnDeviceChange(WPARAM event, LPARAM) {
        if (channel != nullptr && *channel != nullptr) {
            if (event == DBT_DEVICEARRIVAL) {
                (*channel)->OnInsertMedia();
            } else if (event == DBT_DEVICEREMOVECOMPLETE) {
                (*channel)->OnEjectMedia();
            }
        }
        return TRUE;
    }
    LRESULT OnCloseChannel(WPARAM, LPARAM) {
        if (channel != nullptr && *channel != nullptr) {
            (*channel)->StopVideo();
            (*channel)->DestroyWindow();
            channel->reset();
        }
        return 0;
    }
    std::unique_ptr<CChannelWindow>* channel = nullptr;
};

// clang-format off
BEGIN_MESSAGE_MAP(CHostWindow, CWnd)
    ON_MESSAGE(WM_DEVICECHANGE, OnDeviceChange)
    ON_MESSAGE(WM_USER, OnCloseChannel)
END_MESSAGE_MAP()
// clang-format on

bool RunUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        kov::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return text;
}

class ChannelRealTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kov::SelectWindowBackend(kov::WindowBackend::Gtk)); }

    void SetUp() override {
        ASSERT_EQ(kov::CurrentWindowBackend(), kov::WindowBackend::Gtk);
        m_strings = LoadLibraryA(kov::UnixToDosPath(KOV_CHANNEL_STRINGS).value_or("").c_str());
        ASSERT_NE(m_strings, nullptr);
        AfxSetResourceHandle(m_strings);
        WriteSetFile();
        const std::string html = kov::PrefixPath() + "/drive_c/App/html/";
        kovtest::TempPrefix::WriteFile(html + "nokov.htm", "<html><body>no channel</body></html>");
        kovtest::TempPrefix::WriteFile(html + "nodvd.htm", "<html><body>no disc</body></html>");
        // The disc: a folder with its label, its identifier, a VIDEO_TS and the entry's page.
        disc = prefix.Scratch() + "/disc";
        kovtest::TempPrefix::WriteFile(disc + "/.kov-label", "MOVIE_DISC\n");
        kovtest::TempPrefix::WriteFile(disc + "/disc.id", "[Marrowdeck]\nid=M1\n");
        kovtest::TempPrefix::WriteFile(disc + "/VIDEO_TS/VIDEO_TS.IFO",
                                       "DVDVIDEO-VMG" + std::string(500, '\0'));
        kovtest::TempPrefix::WriteFile(disc + "/html/menu.htm",
                                       "<html><body><a id='c' href='" + std::string(kChapterLink) +
                                           "'>Chapter 3</a></body></html>");
        ASSERT_TRUE(kov::MapDrive('e', disc));
        ASSERT_TRUE(kov::MarkDriveAsCdrom('e'));

        journal = std::make_shared<kovtest::HostJournal>();
        site = kov::ComPtr<kovtest::FakeSite>(new kovtest::FakeSite(journal));
        player = kov::ComPtr<kovtest::FakePlayer>(new kovtest::FakePlayer(journal));
        host.channel = &channel;
        ASSERT_TRUE(
            host.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 800, 600, nullptr, nullptr));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        channel.reset();
        host.DestroyWindow();
        RunUntil([] { return false; }, 50);
        std::error_code ec;
        fs::remove(SetFilePath(), ec);
        AfxSetResourceHandle(nullptr);
        FreeLibrary(m_strings);
    }

    static fs::path SetFilePath() {
        return fs::read_symlink("/proc/self/exe").parent_path() / "CHANTEST.SET";
    }
    static void WriteSetFile() {
        const std::vector<std::string> lines = {"name=Real Channel",
                                                "nokov=C:\\App\\html\\nokov.htm",
                                                "nodvd=C:\\App\\html\\nodvd.htm",
                                                "n=1",
                                                "name_0=The Movie",
                                                "label_0=MOVIE_DISC",
                                                "html_0={cd}\\html\\menu.htm",
                                                "banner_0={cd}\\banner.bmp",
                                                "ver_0=1"};
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += CSetFileCodec::ScrambleLine(line, true);
        }
        std::ofstream(SetFilePath(), std::ios::binary | std::ios::trunc) << bytes;
    }

    // Opens the channel as the control does, then shows it and hands over the player.
    void OpenChannel() {
        channel = std::make_unique<CChannelWindow>();
        channel->m_pHostSite = static_cast<IDispatch*>(site.Get());
        ASSERT_TRUE(channel->Create(nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                    CRect(0, 0, 640, 480), &host, 0));
        channel->ShowWindow(SW_SHOW);
        ASSERT_EQ(channel->SetVideoPlayer(static_cast<IHostVideoPlayer*>(player.Get())), S_OK);
    }
    HWND Control() const {
        return channel->m_browser.m_pBrowser != nullptr
                   ? channel->m_browser.m_pBrowser->GetSafeHwnd()
                   : nullptr;
    }
    bool Shows(const std::string& page) const {
        return Lower(channel->m_browser.GetCurrentLocation()) == Lower(page);
    }
    bool Journaled(const std::string& call) const {
        for (const std::string& c : journal->calls) {
            if (c == call) {
                return true;
            }
        }
        return false;
    }

    kovtest::TempPrefix prefix;
    std::string disc;
    std::shared_ptr<kovtest::HostJournal> journal;
    kov::ComPtr<kovtest::FakeSite> site;
    kov::ComPtr<kovtest::FakePlayer> player;
    CHostWindow host;
    std::unique_ptr<CChannelWindow> channel;

private:
    HMODULE m_strings = nullptr;
};

TEST_F(ChannelRealTest, TheDiscsPageAChapterLinkInItAndTheEmptiedDrive) {
    OpenChannel();
    EXPECT_EQ(channel->m_strCDPath, "e:");
    ASSERT_TRUE(RunUntil([&] { return Shows("E:\\html\\menu.htm"); }));
    EXPECT_EQ(journal->calls, std::vector<std::string>{"SetBanner e:\\banner.bmp"});

    // The link, followed in the page: the pane posts the command, the window plays it.
    journal->Clear();
    kov::WebControlFollowLink(Control(), kChapterLink);
    ASSERT_TRUE(RunUntil([&] { return Journaled("PlayChapter 2 3 -1 -1"); }));
    RECT desktop{};
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &desktop));
    const std::vector<std::string> expected = {
        "StopPlayback",
        "SelectSource 0 0 0",
        "SetVideoLeft 0",
        "SetVideoTop 0",
        "SetVideoHeight " + std::to_string(desktop.bottom - desktop.top),
        "SetVideoWidth " + std::to_string(desktop.right - desktop.left),
        "SetVideoMode 4352",
        "OpenMedia dvdvideo",
        "PlayChapter 2 3 -1 -1"};
    EXPECT_EQ(journal->calls, expected);
    EXPECT_EQ(player->lastOpenOwner, channel->GetSafeHwnd());
    EXPECT_TRUE(Shows("E:\\html\\menu.htm")); // the link did not leave the page

    // The disc taken out: the watcher tells the host window, the host tells the channel.
    journal->Clear();
    fs::remove_all(disc);
    fs::create_directories(disc);
    ASSERT_TRUE(RunUntil([&] { return Shows("C:\\App\\html\\nodvd.htm"); }));
    EXPECT_EQ(journal->calls, std::vector<std::string>{"ClearBanner"});
    EXPECT_FALSE(channel->m_bDiscPresent);
}

TEST_F(ChannelRealTest, TheHostClosingTheChannelWhileAMessageBoxIsUpLeavesNothingToTouch) {
    OpenChannel();
    ASSERT_TRUE(RunUntil([&] { return Shows("E:\\html\\menu.htm"); }));
    player->openMediaResult = E_FAIL;
    bool boxShown = false;
    kov::detail::GtkMessageBox::InspectNext([&](GtkWidget*) {
        boxShown = true;
        // The host closes the channel from a message its loop delivers while the box is up.
        host.PostMessage(WM_USER);
        RunUntil([&] { return channel == nullptr; }, 5000);
    });
    PlayRequest request;
    request.type = 1;
    request.file = "C:\\movies\\gone.mpg";
    CChannelWindow* window = channel.get();
    window->m_browser.m_request = request;
    window->SendMessage(WM_CHANNELCMD, CMD_PLAY_VIDEO, 0);
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(player->OutstandingReferences(), 0u);
}

} // namespace
