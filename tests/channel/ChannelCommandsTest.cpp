// The commands the pane posts to the channel window, and what becomes of them.
#include "ChannelFixture.h"

#include "browser/ChannelCommands.h"
#include "kov/kovprinting.h"
#include "print/FakePrinterDC.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using kovtest::ChannelFixture;
using kovtest::Disc;

// A copy of a path as the pane makes it for a print command.
LPARAM PrintPayload(const std::string& path) {
    // The copy includes the terminating zero. It belongs to the message from here on: the window
    // that handles or drops the command frees it, and the test must not.
    char* copy = static_cast<char*>(::operator new(path.size() + 1));
    std::memcpy(copy, path.c_str(), path.size() + 1);
    return reinterpret_cast<LPARAM>(copy);
}

// Each test starts with the disc's entry page showing, a player handed over and an empty journal.
// Here {i} stands for C:\App and {cd} for e:, the drive the disc is in.
class ChannelCommandsTest : public ChannelFixture {
protected:
    void SetUp() override {
        ChannelFixture::SetUp();
        // The set file and the disc must be there before OpenChannel, because the window looks for
        // its CD drive while it is constructed.
        WriteSet({{"MOVIE_DISC", "C:\\App\\html\\movie.htm", "movie.bmp"}});
        InsertDisc('e', Disc{"MOVIE_DISC", "", true, {}});
        ASSERT_TRUE(OpenChannel());
        ASSERT_EQ(GivePlayer(), S_OK);
        journal->Clear();
    }
    void TearDown() override {
        // The override holds a lambda that refers to locals of the finished test. It has to go
        // before the base class takes the window down, or a late print command could call into
        // them.
        kov::ClearPrintDialogOverride();
        ChannelFixture::TearDown();
    }
    // The payload of the pane's commands is the address of the pane itself, not a copy of its
    // parameter as with printing.
    LPARAM Pane() { return reinterpret_cast<LPARAM>(&channel->m_browser); }
    void SetParameter(const std::string& parameter) {
        channel->m_browser.m_strParameter = parameter;
    }
};

TEST_F(ChannelCommandsTest, AnInternetChannelGoesToTheSiteResolved) {
    struct Case {
        const char* what;
        std::string parameter;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"an address as it is", "http://example.test/c?x=1", "http://example.test/c?x=1"},
        {"the installation macro", "{i}\\inet\\start.htm", "C:\\App\\inet\\start.htm"},
        {"the CD macro", "{cd}\\web.htm", "e:\\web.htm"},
        {"8-bit text", "http://example.test/caf\xE9", "http://example.test/caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The journal is emptied for each case, so the exact comparison below also shows that
        // nothing besides the one call was made.
        journal->Clear();
        SetParameter(c.parameter);
        Command(CMD_INET_CHANNEL, Pane());
        EXPECT_EQ(journal->calls, std::vector<std::string>{"Invoke 2 flags=1 args=1 " + c.address});
        // The interface obtained from the site for the call must be released again, or every
        // command would leave a reference behind.
        EXPECT_EQ(site->OutstandingReferences(), 0u);
    }
}

TEST_F(ChannelCommandsTest, AnInternetChannelNeedsASiteThatAnswersWithSOk) {
    struct Case {
        const char* what;
        bool offersDispatch;
        HRESULT queryResult;
        HRESULT invokeResult;
        std::vector<std::string> calls;
    };
    // S_FALSE is a success code to SUCCEEDED, yet the window goes on only with S_OK. In that case
    // an interface was handed out all the same, so it has to be released although it isn't used.
    const std::vector<Case> cases = {
        {"no IDispatch", false, S_OK, S_OK, {}},
        {"the interface handed back with S_FALSE", true, S_FALSE, S_OK, {}},
        {"a failing call is swallowed",
         true,
         S_OK,
         DISP_E_EXCEPTION,
         {"Invoke 2 flags=1 args=1 http://x.test/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal->Clear();
        site->offersDispatch = c.offersDispatch;
        site->dispatchQueryResult = c.queryResult;
        site->invokeResult = c.invokeResult;
        SetParameter("http://x.test/");
        Command(CMD_INET_CHANNEL, Pane());
        EXPECT_EQ(journal->calls, c.calls);
        EXPECT_EQ(site->OutstandingReferences(), 0u); // also what came back with S_FALSE
        EXPECT_TRUE(IsWindow(channel->GetSafeHwnd()));
    }
    // Without any site the command ends quietly. The site's last settings would still allow a
    // call, so the empty journal comes from the null pointer alone.
    channel->m_pHostSite = nullptr;
    journal->Clear();
    Command(CMD_INET_CHANNEL, Pane());
    EXPECT_TRUE(journal->calls.empty());
}

TEST_F(ChannelCommandsTest, NavigateShowsTheResolvedParameter) {
    SetParameter("{i}\\html\\b.htm");
    Command(CMD_NAVIGATE, Pane());
    EXPECT_EQ(LastNavigation(), "C:\\App\\html\\b.htm");
    SetParameter("{cd}\\html\\disc.htm");
    Command(CMD_NAVIGATE, Pane());
    EXPECT_EQ(LastNavigation(), "e:\\html\\disc.htm");
    // Pages are shown by the pane's own control, so neither the site nor the player hears of a
    // navigation.
    EXPECT_TRUE(journal->calls.empty());
}

TEST_F(ChannelCommandsTest, SelectChannelHandsTheParameterUnresolvedToThePlayer) {
    SetParameter("{i}\\News 24");
    Command(CMD_SELECT_CHANNEL, Pane());
    EXPECT_EQ(journal->calls, std::vector<std::string>{"SelectChannel {i}\\News 24"});
    EXPECT_EQ(player->OutstandingReferences(), 1u); // only the window's own

    journal->Clear();
    // The player is still there but no longer offers the channel selection, which must count as
    // nothing to do and not as an error.
    player->offersChannelSelect = false;
    Command(CMD_SELECT_CHANNEL, Pane());
    EXPECT_TRUE(journal->calls.empty());

    // Switched on again, so that the missing player is the only reason left for the empty journal.
    player->offersChannelSelect = true;
    channel->m_pVideoPlayer.Reset();
    Command(CMD_SELECT_CHANNEL, Pane());
    EXPECT_TRUE(journal->calls.empty());
}

TEST_F(ChannelCommandsTest, CommandsReadThePaneWhenTheyAreHandled) {
    // Two commands posted for one address, the parameter changed before their turn: both act
    // on the latest one.
    SetParameter("first");
    // Posted by hand, because Command would pump after each post and handle the first one before
    // the parameter changes.
    ASSERT_TRUE(channel->PostMessage(WM_CHANNELCMD, CMD_SELECT_CHANNEL, Pane()));
    ASSERT_TRUE(channel->PostMessage(WM_CHANNELCMD, CMD_SELECT_CHANNEL, Pane()));
    SetParameter("latest");
    kov::PumpMessages();
    EXPECT_EQ(journal->calls,
              (std::vector<std::string>{"SelectChannel latest", "SelectChannel latest"}));
}

TEST_F(ChannelCommandsTest, UnknownCodesDoNothing) {
    SetParameter("{i}\\html\\b.htm");
    // Opening the channel has already navigated, so the count is compared with its earlier value
    // and not with zero.
    const std::size_t navigations = Navigations().size();
    for (WPARAM code : {WPARAM{2}, WPARAM{6}, WPARAM{7}, WPARAM{0xFFFF}}) {
        SCOPED_TRACE(code);
        // Sent and not posted, so that the handler's return value can be checked as well.
        EXPECT_EQ(channel->SendMessage(WM_CHANNELCMD, code, Pane()), 0);
    }
    EXPECT_TRUE(journal->calls.empty());
    EXPECT_EQ(Navigations().size(), navigations);
    EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
}

TEST_F(ChannelCommandsTest, APrintCommandPrintsTheFileAndFreesItsCopy) {
    const std::string file = kovtest::DosPathOf(WriteOnC("docs/readme.txt", "Hello printer\n"));
    auto printed = std::make_shared<kovtest::FakePrinterJournal>();
    int dialogs = 0;
    // Takes the place of the print dialog: it counts how often one would come up and returns a
    // device that records the drawn text.
    kov::OverridePrintDialog([&](const PRINTDLGA&) -> std::unique_ptr<kov::DeviceContext> {
        ++dialogs;
        return std::make_unique<kovtest::FakePrinterDC>(printed, 4800, 6600);
    });
    Command(CMD_PRINT, PrintPayload(file));
    EXPECT_EQ(dialogs, 1);
    bool found = false;
    for (const auto& text : printed->drawn) {
        // A search within each piece of text, so the test doesn't depend on how the printing code
        // splits or pads its lines.
        found = found || text.text.find("Hello printer") != std::string::npos;
    }
    EXPECT_TRUE(found);
    // A null payload has to be caught before the dialog, hence the unchanged count.
    Command(CMD_PRINT, 0); // nothing to print
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(journal->calls.empty());
}

TEST_F(ChannelCommandsTest, PrintCopiesStillQueuedAreFreedWhenTheWindowGoes) {
    // Left queued, the platform would drop them with the window, and their copies with them.
    ASSERT_TRUE(channel->PostMessage(WM_CHANNELCMD, CMD_PRINT, PrintPayload("C:\\a.txt")));
    ASSERT_TRUE(channel->PostMessage(WM_CHANNELCMD, CMD_SELECT_CHANNEL, Pane()));
    ASSERT_TRUE(channel->PostMessage(WM_CHANNELCMD, CMD_PRINT, PrintPayload("C:\\b.txt")));
    // A message of another kind waits behind the commands, so the queue doesn't hold channel
    // commands alone when the window goes.
    ASSERT_TRUE(channel->PostMessage(WM_USER, 0, 0));
    // Kept for the checks that follow the destruction, when the window object can no longer be
    // asked for it.
    const HWND window = channel->GetSafeHwnd();
    int dialogs = 0;
    kov::OverridePrintDialog([&](const PRINTDLGA&) -> std::unique_ptr<kov::DeviceContext> {
        ++dialogs;
        return nullptr;
    });
    // The order a host uses: first the video, then the window. The journal below holds a single
    // StopPlayback, so destroying the window adds no second one.
    channel->StopVideo();
    channel->DestroyWindow();
    MSG msg;
    // The filter lets only channel commands through, and PM_NOREMOVE leaves the queue as it is for
    // the pump below.
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_CHANNELCMD, WM_CHANNELCMD, PM_NOREMOVE));
    // A command posted after the window went is refused, and none is ever handled.
    EXPECT_FALSE(PostMessageA(window, WM_CHANNELCMD, CMD_SELECT_CHANNEL, Pane()));
    kov::PumpMessages();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(journal->calls, std::vector<std::string>{"StopPlayback"});

    // Deleted without being destroyed first, the window destroys itself while it is whole.
    ASSERT_TRUE(OpenChannel());
    const HWND second = channel->GetSafeHwnd();
    ASSERT_TRUE(channel->PostMessage(WM_CHANNELCMD, CMD_PRINT, PrintPayload("C:\\c.txt")));
    // Deletes the object while its window and a queued print command still exist. The destructor
    // has to clear the queue and destroy the window itself.
    channel.reset();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_FALSE(PeekMessageA(&msg, second, WM_CHANNELCMD, WM_CHANNELCMD, PM_NOREMOVE));
    kov::PumpMessages();
    EXPECT_EQ(dialogs, 0);
}

TEST_F(ChannelCommandsTest, TheHostClosingTheChannelDuringThePrintDialogLeavesNothingBehind) {
    const std::string file = kovtest::DosPathOf(WriteOnC("docs/readme.txt", "text\n"));
    // Both commands are queued before the pump runs, so the second is still waiting while the
    // first one has its dialog up.
    ASSERT_TRUE(channel->PostMessage(WM_CHANNELCMD, CMD_PRINT, PrintPayload(file)));
    ASSERT_TRUE(channel->PostMessage(WM_CHANNELCMD, CMD_PRINT, PrintPayload(file)));
    int dialogs = 0;
    kov::OverridePrintDialog([&](const PRINTDLGA&) -> std::unique_ptr<kov::DeviceContext> {
        ++dialogs;
        channel->DestroyWindow(); // the host closes the channel while the dialog is up
        // The window object is deleted while its own print handler is still on the call stack.
        // After the dialog returns, that handler may not touch any member.
        channel.reset();
        // No device means nothing is printed, so the handler only has to find its way out.
        return nullptr;
    });
    kov::PumpMessages();
    EXPECT_EQ(dialogs, 1); // the second command went with the window, its copy freed
    EXPECT_EQ(channel, nullptr);
}

} // namespace
