// The channel window's construction, creation, first page, host banner, layout, painting and
// the handover of the host's player.
#include "ChannelFixture.h"

#include "dib/BmpFile.h"
#include "framework/CDC.h"
#include "winpaint.h"

#include <string>
#include <vector>

namespace {

using kovtest::ChannelFixture;
using kovtest::Disc;
using kovtest::SetEntry;

class ChannelWindowTest : public ChannelFixture {};

// Constructing the window is enough here, as the path is settled in the constructor. The order is
// the registry value if it is not empty and fits, then the lowest CD-ROM letter, then "d:".
TEST_F(ChannelWindowTest, TheCDPathComesFromTheRegistryElseTheFirstCdromDriveElseD) {
    struct Case {
        const char* what;
        const char* value; // null: no "CD Path" value
        std::vector<char> cdromDrives;
        std::string expected;
    };
    // Both strings are declared before the cases because the cases keep pointers into them from
    // c_str().
    const std::string fits(254, 'x');    // with its terminator, all of the 255 bytes
    const std::string tooLong(255, 'x'); // does not fit: the drives are searched
    const std::vector<Case> cases = {
        {"a value, used as stored", "F:\\", {'e'}, "F:\\"},
        {"no value, CD-ROM drives E and G", nullptr, {'g', 'e'}, "e:"},
        {"no value, no CD-ROM drive", nullptr, {}, "d:"},
        {"an empty value", "", {'g'}, "g:"},
        {"a value that fills the buffer", fits.c_str(), {'e'}, fits},
        {"a value longer than the buffer", tooLong.c_str(), {'e'}, "e:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drives mapped by the case before would otherwise still be found by the search.
        for (char letter : {'e', 'g'}) {
            kov::UnmapDrive(letter);
        }
        // The second case maps G before E and still expects "e:", so the letter decides and not
        // the order of mapping.
        for (char letter : c.cdromDrives) {
            EmptyDrive(letter);
        }
        if (c.value != nullptr) {
            SetMainValue("CD Path", c.value);
        } else {
            // The value set by an earlier case persists, so it has to be removed for the search to
            // run.
            DeleteMainValue("CD Path");
        }
        CChannelWindow window;
        EXPECT_EQ(window.m_strCDPath, c.expected);
    }
}

TEST_F(ChannelWindowTest, ConstructionReadsTheDiscAndLocatesTheSetFromString1189) {
    WriteSet({});
    // The identifier is given in mixed case so that the lowering done by the constructor can be
    // seen below.
    InsertDisc('e', Disc{"MY_DISC", "X7Q-Aa", true, {}});
    CChannelWindow window;
    EXPECT_EQ(window.m_strCDPath, "e:");
    EXPECT_EQ(window.m_strDiscLabel, "MY_DISC");
    EXPECT_TRUE(window.m_bDiscPresent);
    EXPECT_EQ(window.m_strDiscID, "&x7q-aa"); // lower case from the probe's "&X7Q-Aa"
    EXPECT_EQ(window.m_set.GetChannelName(), "Test Channel");
    EXPECT_EQ(window.m_set.GetInstallPath(), "C:\\App");
    EXPECT_EQ(window.m_nState, 0);
    EXPECT_FALSE(window.m_pVideoPlayer);
    EXPECT_EQ(window.m_pHostSite, nullptr);
    // No window handle exists yet; everything checked so far came from the constructor alone.
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    const PlayRequest& r = window.m_defaultRequest;
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.title, -1);
    EXPECT_EQ(r.chapter, -1);
    EXPECT_EQ(r.from, -1);
    EXPECT_EQ(r.to, -1);
    EXPECT_EQ(r.file, "DVDVideo");

    // The disc is read at construction, so a second window is needed to see the empty drive.
    EmptyDrive('e');
    CChannelWindow noDisc;
    EXPECT_EQ(noDisc.m_strDiscLabel, "");
    EXPECT_FALSE(noDisc.m_bDiscPresent);
    EXPECT_EQ(noDisc.m_strDiscID, "");
}

// The pane is created along with the channel and given both paths at that point. The style
// compared, 0x56000000, is made of WS_CHILD 0x40000000, WS_VISIBLE 0x10000000, WS_CLIPSIBLINGS
// 0x04000000 and WS_CLIPCHILDREN 0x02000000.
TEST_F(ChannelWindowTest, CreationMakesThePaneOverTheClientAreaWithThePaths) {
    SetMainValue("CD Path", "F:\\");
    WriteSet({});
    ASSERT_TRUE(OpenChannel());
    CBrowserWindow& pane = channel->m_browser;
    ASSERT_NE(pane.GetSafeHwnd(), nullptr);
    EXPECT_EQ(GetParent(pane.GetSafeHwnd()), channel->GetSafeHwnd());
    EXPECT_EQ(pane.GetDlgCtrlID(), 1020);
    // WS_CHILD | WS_VISIBLE, with the clipping styles the pane adds itself.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(pane.GetSafeHwnd(), GWL_STYLE)), 0x56000000u);
    RECT r;
    pane.GetWindowRect(&r);
    EXPECT_EQ(CRect(r), CRect(0, 0, 640, 480));
    EXPECT_EQ(channel->m_rcClient, CRect(0, 0, 640, 480));
    EXPECT_EQ(pane.m_strInstallPath, "C:\\App");
    EXPECT_EQ(pane.m_strCDPath, "F:\\");
    // The pane carries WS_VISIBLE itself, but a child shows only when its parent does, so nothing
    // appears until the host shows the channel.
    EXPECT_FALSE(channel->IsWindowVisible()); // the host shows it
}

// The page is the only navigation allowed while the channel opens, and hostCalls is the whole
// journal of that time, not a part of it.
struct PageCase {
    const char* what;
    Disc disc;
    bool discInDrive;
    std::vector<SetEntry> entries;
    std::string page;
    std::vector<std::string> hostCalls;
};

// An entry matches by the volume label, compared with case, or by the disc's identifier: disc
// "X7Q" is kept as "&x7q" and so finds the entry labelled "&x7q". With a disc but no match the
// page is nokov.htm, without a disc it is nodvd.htm, and both clear the banner.
TEST_F(ChannelWindowTest, TheFirstPageIsTheMatchingEntrysOrOneOfTheNoDiscPages) {
    const SetEntry movie{"MOVIE_DISC", "C:\\App\\html\\movie.htm", "C:\\App\\movie.bmp"};
    const SetEntry other{"OTHER_DISC", "C:\\App\\html\\other.htm", "C:\\App\\other.bmp"};
    const SetEntry byId{"&x7q", "C:\\App\\html\\byid.htm", "C:\\App\\byid.bmp"};
    const std::vector<PageCase> cases = {
        {"the disc's label",
         {"MOVIE_DISC", "", true, {}},
         true,
         {other, movie},
         "C:\\App\\html\\movie.htm",
         {"SetBanner C:\\App\\movie.bmp"}},
        {"two entries match: the lower index",
         {"MOVIE_DISC", "", true, {}},
         true,
         {movie, {"MOVIE_DISC", "C:\\App\\html\\second.htm", "second.bmp"}},
         "C:\\App\\html\\movie.htm",
         {"SetBanner C:\\App\\movie.bmp"}},
        {"the identifier, lower-cased",
         {"SOME_LABEL", "X7Q", true, {}},
         true,
         {other, byId},
         "C:\\App\\html\\byid.htm",
         {"SetBanner C:\\App\\byid.bmp"}},
        {"labels compare with case",
         {"movie_disc", "", true, {}},
         true,
         {movie},
         "C:\\App\\html\\nokov.htm",
         {"ClearBanner"}},
        {"a disc of no entry",
         {"UNKNOWN", "ZZZ", true, {}},
         true,
         {movie, other},
         "C:\\App\\html\\nokov.htm",
         {"ClearBanner"}},
        {"no entries at all",
         {"MOVIE_DISC", "", true, {}},
         true,
         {},
         "C:\\App\\html\\nokov.htm",
         {"ClearBanner"}},
        {"no disc in the drive", {}, false, {movie}, "C:\\App\\html\\nodvd.htm", {"ClearBanner"}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The set and the drive must be ready before OpenChannel, because constructing the window
        // reads both.
        WriteSet(c.entries);
        if (c.discInDrive) {
            InsertDisc('e', c.disc);
        } else {
            EmptyDrive('e');
        }
        // Cleared just before opening, so that the journal holds the calls of this case alone.
        journal->Clear();
        ASSERT_TRUE(OpenChannel());
        EXPECT_EQ(Navigations(), std::vector<std::string>{c.page});
        EXPECT_EQ(journal->calls, c.hostCalls);
        // Ends the window before the next case rewrites the set and changes the drive.
        channel.reset();
    }
}

TEST_F(ChannelWindowTest, AMatchingEntryWithoutARecordShowsTheNoChannelPage) {
    // Entry 0 has no "ver_0" line: the thumbnail pass stops there and leaves no record for it.
    InsertDisc('e', Disc{"MOVIE_DISC", "", true, {}});
    WritePlainSet("name=x\nnokov=C:\\App\\html\\nokov.htm\nn=1\nlabel_0=MOVIE_DISC\n"
                  "html_0=C:\\App\\html\\movie.htm\n");
    ASSERT_TRUE(OpenChannel());
    // The label of entry 0 does match the disc, but a page can only be shown from a record, so the
    // choice falls back to the no-channel page.
    EXPECT_TRUE(channel->m_arThumbnails.empty());
    EXPECT_EQ(LastNavigation(), "C:\\App\\html\\nokov.htm");
    EXPECT_EQ(journal->calls, std::vector<std::string>{"ClearBanner"});
}

TEST_F(ChannelWindowTest, BothNoDiscPagesResetTheStateValue) {
    WriteSet({{"MOVIE_DISC", "C:\\App\\html\\movie.htm", "b.bmp"}});
    InsertDisc('e', Disc{"MOVIE_DISC", "", true, {}});
    ASSERT_TRUE(OpenChannel());
    // Member pointers let both pages go through the same check. The value is set to 42 before
    // each, so the second page cannot pass on the reset done by the first.
    for (auto show : {&CChannelWindow::ShowNoChannelPage, &CChannelWindow::ShowNoDvdPage}) {
        channel->m_nState = 42;
        (channel.get()->*show)();
        EXPECT_EQ(channel->m_nState, 0);
    }
    // The list starts with the page shown on opening, followed by one navigation for each of the
    // two calls.
    EXPECT_EQ(Navigations(),
              (std::vector<std::string>{"C:\\App\\html\\movie.htm", "C:\\App\\html\\nokov.htm",
                                        "C:\\App\\html\\nodvd.htm"}));
    channel->m_nState = 7;
    // Opening made one record for the single entry, so index 0 is valid here.
    channel->SelectEntry(static_cast<CThumbNail*>(channel->m_arThumbnails[0]));
    EXPECT_EQ(channel->m_nState, 7); // an entry's page keeps it
}

struct SiteCase {
    const char* what;
    bool withSite;
    bool offersBanner;
    HRESULT bannerQueryResult;
    std::vector<std::string> hostCalls;
};

// The first page brings SetBanner and the no-channel page brings ClearBanner. S_FALSE is a success
// code, so a window that compared the query's result with S_OK would lose both calls.
TEST_F(ChannelWindowTest, TheBannerGoesToTheSiteWhenItsQueryDoesNotFail) {
    const std::vector<SiteCase> cases = {
        {"S_OK", true, true, S_OK, {"SetBanner C:\\App\\b.bmp", "ClearBanner"}},
        {"S_FALSE is no failure", true, true, S_FALSE, {"SetBanner C:\\App\\b.bmp", "ClearBanner"}},
        {"a site without IHostBanner", true, false, S_OK, {}},
        {"no site", false, true, S_OK, {}},
    };
    WriteSet({{"MOVIE_DISC", "C:\\App\\html\\movie.htm", "C:\\App\\b.bmp"}});
    InsertDisc('e', Disc{"MOVIE_DISC", "", true, {}});
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.what);
        journal->Clear();
        // These settings stay from one case to the next, so each case sets all three, and does so
        // before OpenChannel makes the window use the site.
        withSite = c.withSite;
        site->offersBanner = c.offersBanner;
        site->bannerQueryResult = c.bannerQueryResult;
        ASSERT_TRUE(OpenChannel());
        channel->ShowNoChannelPage();
        EXPECT_EQ(journal->calls, c.hostCalls);
        // The pages come whatever the site does, and every interface handed out is released.
        EXPECT_EQ(Navigations(), (std::vector<std::string>{"C:\\App\\html\\movie.htm",
                                                           "C:\\App\\html\\nokov.htm"}));
        // Checked while the channel is still open: the window may not keep the banner interface
        // between calls, nor leave a reference behind after S_FALSE.
        EXPECT_EQ(site->OutstandingReferences(), 0u);
        channel.reset();
    }
}

// Fails its creation at its own step, as a derived channel may.
class CRefusingChannelWindow : public CChannelWindow {
public:
    // Returning FALSE makes the creation fail. The parameter is noted first, so the test can see
    // what reached this step.
    BOOL InitChannel(LPCREATESTRUCTA cs) override {
        ++calls;
        seenParameter = cs != nullptr ? cs->lpCreateParams : nullptr;
        return FALSE;
    }
    int calls = 0;
    // Starts as a non-null value so that the null expected by the test proves InitChannel ran and
    // stored it.
    void* seenParameter = reinterpret_cast<void*>(1);
};

TEST_F(ChannelWindowTest, CreationFailsWhenInitChannelFails) {
    WriteSet({});
    // Counted before opening, so that a pane or channel window left over from the failed creation
    // shows as a difference.
    const int windowsBefore = kov::WindowCount();
    EXPECT_FALSE(OpenChannel<CRefusingChannelWindow>());
    // The object outlives its failed creation and can still be asked. The cast is valid because
    // OpenChannel was told to make this very class.
    EXPECT_EQ(static_cast<CRefusingChannelWindow*>(channel.get())->calls, 1);
    EXPECT_EQ(static_cast<CRefusingChannelWindow*>(channel.get())->seenParameter, nullptr);
    EXPECT_EQ(channel->GetSafeHwnd(), nullptr);
    EXPECT_EQ(kov::WindowCount(), windowsBefore); // the pane went with it
}

TEST_F(ChannelWindowTest, AnExceptionWhileTheFirstPageIsChosenLeavesTheWindowCreated) {
    WriteSet({{"MOVIE_DISC", "C:\\App\\html\\movie.htm", "C:\\App\\b.bmp"}});
    InsertDisc('e', Disc{"MOVIE_DISC", "", true, {}});
    int deletions = 0;
    journal->during = [&](const std::string& call) {
        // Only SetBanner throws; rfind with position 0 tests whether the call's text begins with
        // that name, whatever path follows it.
        if (call.rfind("SetBanner", 0) == 0) {
            // Thrown as a pointer, in the framework's manner, so whoever catches it has to delete
            // it. The counter shows whether that happened, and happened once.
            throw new kovtest::CCountedINException(1, "banner", &deletions);
        }
    };
    ASSERT_TRUE(OpenChannel());
    EXPECT_EQ(deletions, 1); // caught and deleted
    // The banner is set before the pane navigates, so the exception keeps the page from being
    // shown.
    EXPECT_TRUE(Navigations().empty());
    // The records were made before the page was chosen and survive the exception.
    EXPECT_EQ(channel->m_arThumbnails.size(), 1u);
}

TEST_F(ChannelWindowTest, LayoutPanePlacesThePaneOnEverySize) {
    WriteSet({});
    EmptyDrive('e');
    ASSERT_TRUE(OpenChannel());
    // Gives the channel a known size, from which the numbers below follow.
    channel->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    for (int round = 0; round < 2; ++round) {
        // The second WM_SIZE finds the pane at its size already: the control is still sized.
        const std::size_t before = kov::WebControlCalls(Control()).size();
        // The message claims 17 by 19, yet 640 by 480 is expected: the layout asks the window for
        // its client area instead of trusting the message.
        channel->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(17, 19)); // sizes not used
        const auto calls = kov::WebControlCalls(Control());
        // Stops the test if fewer than four calls were added, as the iterators at end() - 4 below
        // rely on them and older calls must not be mistaken for new ones.
        ASSERT_GE(calls.size(), before + 4);
        // The control reaches 2 pixels past the pane on every side: it starts at -2, and 640 + 2 *
        // 2 = 644 and 480 + 2 * 2 = 484.
        EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
                  (std::vector<std::string>{"Left -2", "Top -2", "Width 644", "Height 484"}));
        RECT r;
        channel->m_browser.GetWindowRect(&r);
        EXPECT_EQ(CRect(r), CRect(0, 0, 640, 480));
        EXPECT_EQ(channel->m_rcClient, CRect(0, 0, 640, 480));
    }
    EXPECT_EQ(channel->LayoutPane(), 1);
    // No WM_SIZE is sent by hand here; the change of size alone has to bring the layout about.
    channel->MoveWindow(10, 10, 300, 200);
    RECT r;
    channel->m_browser.GetWindowRect(&r);
    EXPECT_EQ(CRect(r), CRect(0, 0, 300, 200));
}

TEST_F(ChannelWindowTest, TheBackgroundIsErasedBlack) {
    WriteSet({});
    EmptyDrive('e');
    ASSERT_TRUE(OpenChannel());
    HDC hdc = GetDC(channel->GetSafeHwnd());
    // The answer 1 tells Windows that the background is done, so the default erasing does not
    // follow.
    EXPECT_EQ(channel->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc)), 1);
    // The record of fills is read while the device context is still held.
    const auto fills = kov::PaintedFills(hdc);
    ReleaseDC(channel->GetSafeHwnd(), hdc);
    // A single fill covers the whole client area.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, RGB(0, 0, 0));
    EXPECT_EQ(CRect(fills[0].rect), CRect(0, 0, 640, 480));
}

TEST_F(ChannelWindowTest, PaintingDrawsTheFirstTwoBitmapSlotsInTheirRectangles) {
    WriteSet({});
    EmptyDrive('e');
    ASSERT_TRUE(OpenChannel());
    auto* window = static_cast<kovtest::CTestChannelWindow*>(channel.get());

    // Slots the window leaves empty draw nothing, and a paint ends with its context.
    window->Invalidate(TRUE);
    // UpdateWindow sends the paint at once instead of leaving it in the queue, so the empty slots
    // go through a real paint before they are drawn by hand.
    UpdateWindow(window->GetSafeHwnd());
    HDC hdc = GetDC(window->GetSafeHwnd());
    window->DrawBitmapSlots(CDC::FromHandle(hdc));
    EXPECT_TRUE(kov::PaintedBitmaps(hdc).empty());

    // With images in them: slot 0 unscaled and centred, slot 1 scaled to fit and centred, slot
    // 2 never drawn.
    const std::string bmp =
        WriteOnC("red.bmp", kovtest::BmpBytes(2, 1, [](int, int) { return RGB(255, 0, 0); }));
    // All slots are loaded, the undrawn ones too, so a missing drawing below cannot be put down to
    // an empty slot.
    for (CDib& slot : window->m_dib) {
        ASSERT_TRUE(slot.Load(kovtest::DosPathOf(bmp).c_str()));
    }
    window->m_dib[0].SetDestRect(RECT{0, 0, 10, 10});
    window->m_dib[1].SetDestRect(RECT{20, 0, 40, 20});
    window->m_dib[2].SetDestRect(RECT{50, 0, 60, 10});
    window->DrawBitmapSlots(CDC::FromHandle(hdc));
    const auto drawn = kov::PaintedBitmaps(hdc);
    ReleaseDC(window->GetSafeHwnd(), hdc);
    // Slot 2 holds an image and a rectangle as well, so a count of two shows that it is passed
    // over.
    ASSERT_EQ(drawn.size(), 2u);
    // The image is 2 by 1. Unscaled in 10 by 10 it starts at (10 - 2) / 2 = 4 across and (10 - 1)
    // / 2 = 4 down, rounded down, and so ends at 6 and 5.
    EXPECT_EQ(CRect(drawn[0].dest), CRect(4, 4, 6, 5));
    // Here the image grows tenfold to fill the width of 20, which makes it 10 high. The 10 rows
    // left over are halved, so it runs from 5 to 15.
    EXPECT_EQ(CRect(drawn[1].dest), CRect(20, 5, 40, 15));
}

// The window holds one reference on the player it was given last. Each handover gives up the one
// before, even when the new object turns out not to be a player.
TEST_F(ChannelWindowTest, TheWindowTakesThePlayerAndReleasesTheOneBefore) {
    WriteSet({});
    EmptyDrive('e');
    ASSERT_TRUE(OpenChannel());
    EXPECT_EQ(GivePlayer(), S_OK);
    // The one reference beyond the test's own is the window's.
    EXPECT_EQ(player->OutstandingReferences(), 1u);

    auto second = kov::ComPtr<kovtest::FakePlayer>(new kovtest::FakePlayer(journal));
    EXPECT_EQ(channel->SetVideoPlayer(static_cast<IHostVideoPlayer*>(second.Get())), S_OK);
    EXPECT_EQ(player->OutstandingReferences(), 0u);
    EXPECT_EQ(second->OutstandingReferences(), 1u);

    // An object that is no player: the query's result, and no player any more.
    auto notAPlayer = kov::ComPtr<kovtest::FakePlayer>(new kovtest::FakePlayer(journal));
    // Set before the handover because the fake consults it when it is queried.
    notAPlayer->offersPlayer = false;
    EXPECT_EQ(channel->SetVideoPlayer(static_cast<IHostVideoPlayer*>(notAPlayer.Get())),
              E_NOINTERFACE);
    EXPECT_FALSE(channel->m_pVideoPlayer);
    EXPECT_EQ(second->OutstandingReferences(), 0u);
    // Null is refused with a code of its own, distinct from the E_NOINTERFACE of an object that
    // lacks the interface.
    EXPECT_EQ(channel->SetVideoPlayer(nullptr), E_POINTER);

    // A player is handed over again, since the failed handovers left the window with none and
    // StopVideo would have nothing to call.
    EXPECT_EQ(GivePlayer(), S_OK);
    journal->Clear();
    channel->StopVideo();
    EXPECT_EQ(journal->calls, std::vector<std::string>{"StopPlayback"});
    channel.reset();
    EXPECT_EQ(player->OutstandingReferences(), 0u); // released with the window
}

} // namespace
