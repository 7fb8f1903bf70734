// Playback through the host's player: the disc check, the order and arguments of the player's
// calls, the messages when the media cannot be opened, and the player's exceptions.
#include "ChannelFixture.h"

#include "browser/ChannelCommands.h"

#include <string>
#include <vector>

namespace {

using kovtest::ChannelFixture;
using kovtest::Disc;

// The placement for the headless desktop of the fixture (1280 by 1024): height before width.
const std::vector<std::string> kPlacement = {"SetVideoLeft 0", "SetVideoTop 0",
                                             "SetVideoHeight 1024", "SetVideoWidth 1280"};

// Joins the lists in the order given, so that a case can set kPlacement between the calls before
// it and the calls after it.
std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The numbers go in as type, title, chapter, from, to. In the cases below a chapter of -1 leads to
// PlayTitle and a real chapter to PlayChapter.
PlayRequest Request(LONG type, LONG title, LONG chapter, LONG from, LONG to, std::string file) {
    PlayRequest r;
    r.type = type;
    r.title = title;
    r.chapter = chapter;
    r.from = from;
    r.to = to;
    r.file = std::move(file);
    return r;
}

// Every test starts with an open channel that has a player and a matching DVD-Video disc in drive
// e. A test that needs another state changes it from there, and opens the channel again where the
// disc or a setting has changed.
class PlayTest : public ChannelFixture {
protected:
    // The set and the disc carry the same label, MOVIE_DISC, and both are in place before the
    // channel opens. The assertions end the set-up early, so no test body runs with a channel that
    // did not open or a player that was refused.
    void SetUp() override {
        ChannelFixture::SetUp();
        WriteSet({{"MOVIE_DISC", "C:\\App\\html\\movie.htm", "movie.bmp"}});
        InsertDisc('e', Disc{"MOVIE_DISC", "", true, {}});
        ASSERT_TRUE(OpenChannel());
        ASSERT_EQ(GivePlayer(), S_OK);
        // Tests compare the journal with complete lists of calls, so whatever opening the channel
        // and giving it the player recorded has to go first.
        journal->Clear();
    }
    // Plays the request as the pane's play command does.
    void PlayFromPane(const PlayRequest& request) {
        // The command carries the address of the browser, not of the request, so the request has
        // to be in m_request before the command is sent.
        channel->m_browser.m_request = request;
        Command(CMD_PLAY_VIDEO, reinterpret_cast<LPARAM>(&channel->m_browser));
    }
};

struct OrderCase {
    const char* what;
    PlayRequest request;
    std::vector<std::string> calls;
};

// The journal writes modes in decimal: 0x1100 is 4096 + 256 = 4352, and 0x10000000 is 268435456.
// The first case asks for the range 7 to 9 but expects PlayChapter 2 3 -1 -1: with a chapter the
// range is not passed on, while PlayTitle in the second case receives 10 and 20. Type -1 lets the
// file name choose the source, 0 for the DVD name in either case of letters and 1 for a path.
TEST_F(PlayTest, ThePlayerIsCalledInOrderWithTheRequestsValues) {
    const std::vector<OrderCase> cases = {
        {"a chapter: mode 0x1100 and PlayChapter", Request(0, 2, 3, 7, 9, "dvdvideo"),
         Concat({{"StopPlayback", "SelectSource 0 0 0"},
                 kPlacement,
                 {"SetVideoMode 4352", "OpenMedia dvdvideo", "PlayChapter 2 3 -1 -1"}})},
        {"a range of a title: mode 0x10000000 and PlayTitle", Request(0, 1, -1, 10, 20, "DVDVideo"),
         Concat({{"StopPlayback", "SelectSource 0 0 0"},
                 kPlacement,
                 {"SetVideoMode 268435456", "OpenMedia DVDVideo", "PlayTitle 1 10 20"}})},
        {"type -1 with dvdvideo in lower case: the DVD", Request(-1, 1, -1, -1, -1, "dvdvideo"),
         Concat({{"StopPlayback", "SelectSource 0 0 0"},
                 kPlacement,
                 {"SetVideoMode 268435456", "OpenMedia dvdvideo", "PlayTitle 1 -1 -1"}})},
        {"type -1 with a path: a media file", Request(-1, -1, -1, -1, -1, "C:\\movies\\a.mpg"),
         Concat({{"StopPlayback", "SelectSource 0 0 1"},
                 kPlacement,
                 {"SetVideoMode 268435456", "OpenMedia C:\\movies\\a.mpg", "PlayTitle -1 -1 -1"}})},
        {"another type is passed on", Request(7, 4, -1, -1, -1, "C:\\x.kov"),
         Concat({{"StopPlayback", "SelectSource 0 0 7"},
                 kPlacement,
                 {"SetVideoMode 268435456", "OpenMedia C:\\x.kov", "PlayTitle 4 -1 -1"}})},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        journal->Clear();
        PlayFromPane(c.request);
        // The whole list is compared, so a missing, additional or reordered call fails the case.
        // The placement in particular has to come after the source is selected and before the mode
        // is set.
        EXPECT_EQ(journal->calls, c.calls);
        EXPECT_EQ(player->lastOpenOwner, channel->GetSafeHwnd());
        EXPECT_TRUE(BrowserWasStopped());
        EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
    }
}

TEST_F(PlayTest, ThePlayDiscCommandPlaysTheDefaultRequestOnClickAndDoubleClick) {
    // The default request names no title, chapter or range, so each value reaches PlayTitle as -1,
    // and the source is the DVD.
    const auto expected =
        Concat({{"StopPlayback", "SelectSource 0 0 0"},
                kPlacement,
                {"SetVideoMode 268435456", "OpenMedia DVDVideo", "PlayTitle -1 -1 -1"}});
    for (WORD code : {BN_CLICKED, BN_DOUBLECLICKED}) {
        SCOPED_TRACE(code);
        journal->Clear();
        // The low word of WPARAM is the command's id and the high word the notification code, and
        // both must match. The two messages after the loop each change one of them and must reach
        // no player call.
        channel->SendMessage(WM_COMMAND, MAKEWPARAM(1190, code), 0);
        EXPECT_EQ(journal->calls, expected);
    }
    journal->Clear();
    channel->SendMessage(WM_COMMAND, MAKEWPARAM(1190, 1), 0); // another notification
    channel->SendMessage(WM_COMMAND, MAKEWPARAM(1191, BN_CLICKED), 0);
    EXPECT_TRUE(journal->calls.empty());
}

// The desktop here does not start at the origin, which tells a size from an edge: the width is 900
// - 100 = 800 and the height 650 - 50 = 600, while left and top stay 0 because they are relative
// to the client area.
TEST_F(PlayTest, TheVideoCoversTheDesktopsClientArea) {
    kov::SetDesktopRect(RECT{100, 50, 900, 650});
    PlayFromPane(Request(0, 1, -1, -1, -1, "DVDVideo"));
    // The iterators below reach up to the sixth call, so a shorter journal has to end the test
    // here. The first two entries, StopPlayback and SelectSource, are skipped.
    ASSERT_GE(journal->calls.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(journal->calls.begin() + 2, journal->calls.begin() + 6),
              (std::vector<std::string>{"SetVideoLeft 0", "SetVideoTop 0", "SetVideoHeight 600",
                                        "SetVideoWidth 800"}));
}

// S_FALSE is a success code, so SUCCEEDED would accept it. SelectSource has to answer exactly S_OK
// for playback to go on, unlike OpenMedia, where any success code will do. After the refusal
// neither the placement nor OpenMedia is called.
TEST_F(PlayTest, ARefusedSourceStopsThePlayerWithoutAMessage) {
    player->selectSourceResult = S_FALSE;
    PlayFromPane(Request(1, -1, -1, -1, -1, "C:\\x.avi"));
    EXPECT_EQ(journal->calls,
              (std::vector<std::string>{"StopPlayback", "SelectSource 0 0 1", "StopPlayback"}));
    EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
}

TEST_F(PlayTest, WithoutAPlayerOnlyTheBrowserStops) {
    // The disc is still in the drive, so the disc check passes and the browser is stopped before
    // the missing player ends the playback.
    channel->m_pVideoPlayer.Reset();
    PlayFromPane(Request(0, 1, -1, -1, -1, "DVDVideo"));
    EXPECT_TRUE(journal->calls.empty());
    EXPECT_TRUE(BrowserWasStopped());
    EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
}

// The file is both what the request asks for and the end of the expected OpenMedia entry, so it
// must reach the player unchanged, macro and slashes included.
struct FailureCase {
    const char* what;
    std::string file;
    std::string text;
    std::string caption;
};

// The rows follow the choice of message. A name without a separator or a path to video_ts.ifo gets
// the general text, an existing file is called unsupported under its file type, and a missing file
// is reported either as lying in the unknown installation folder or as not on the disc.
TEST_F(PlayTest, AMediaThatCannotBeOpenedIsExplained) {
    const std::string avi = kovtest::DosPathOf(WriteOnC("x.avi", "RIFF"));
    ASSERT_EQ(avi, "C:\\x.avi");
    // This file has to exist: its upper-case name escapes the video_ts.ifo test, and only then
    // does the check for an existing file decide, giving "Unknown File Type".
    WriteOnC("movies/VIDEO_TS.IFO", "DVDVIDEO");
    const std::string unsupported = " is not supported by your system. Please check your driver "
                                    "installation, or ensure that this is a valid file type.";
    const std::vector<FailureCase> cases = {
        {"the DVD (no separator in the name)", "DVDVideo", "The video cannot be opened.",
         "Playback"},
        {"a name without a separator", "clip.mpg", "The video cannot be opened.", "Playback"},
        {"a path to video_ts.ifo", "e:\\VIDEO_TS\\video_ts.ifo", "The video cannot be opened.",
         "Playback"},
        {"an existing file", "C:\\x.avi", "This AVI Video File" + unsupported, "Unsupported video"},
        {"an existing VIDEO_TS.IFO: the exact-case test does not take it",
         "C:\\movies\\VIDEO_TS.IFO", "This Unknown File Type" + unsupported, "Unsupported video"},
        {"a missing file under an unresolved macro", "{i}\\v.mpg",
         "The video {i}\\v.mpg lies in the installation folder, which is not known.", "Playback"},
        {"a missing file", "C:\\movies\\gone.mpg",
         "The channel Test Channel cannot find the video C:\\movies\\gone.mpg on its disc.",
         "Playback"},
        {"a missing file with a double slash", "//server/gone.mpg",
         "The channel Test Channel cannot find the video //server/gone.mpg on its disc.",
         "Playback"},
    };
    player->openMediaResult = E_FAIL;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        journal->Clear();
        kov::ClearRecordedMessageBoxes();
        // Type and title are the same in every row, so the file name alone selects the message.
        PlayFromPane(Request(-1, 1, -1, -1, -1, c.file));
        ASSERT_GE(journal->calls.size(), 2u);
        // OpenMedia directly followed by a final StopPlayback shows that a failed open stops the
        // player and starts no title or chapter.
        EXPECT_EQ(journal->calls[journal->calls.size() - 2], "OpenMedia " + c.file);
        EXPECT_EQ(journal->calls.back(), "StopPlayback");
        const auto boxes = kov::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].owner, channel->GetSafeHwnd());
        EXPECT_EQ(boxes[0].type, MB_OK);
    }
}

TEST_F(PlayTest, AnOpenThatSucceedsWithAnotherSuccessCodePlays) {
    player->openMediaResult = S_FALSE;
    PlayFromPane(Request(0, 2, 5, -1, -1, "DVDVideo"));
    EXPECT_EQ(journal->calls.back(), "PlayChapter 2 5 -1 -1");
    EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
}

// The check comes before everything else: without a suitable disc the player is not called and the
// browser goes on. The file VIDEO_TS.IFO is not enough by itself, since the second case has one
// whose content is DVDAUDIO.
TEST_F(PlayTest, ThePlayerCommandNeedsADvdVideoDiscWithALabel) {
    struct Case {
        const char* what;
        Disc disc;
        bool empty;
    };
    const std::vector<Case> cases = {
        {"a data CD: no VIDEO_TS.IFO", Disc{"DATA", "", false, {}}, false},
        {"an IFO of other bytes", Disc{"DATA", "", false, {{"VIDEO_TS/VIDEO_TS.IFO", "DVDAUDIO"}}},
         false},
        {"no disc", Disc{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp left a valid disc in drive e, so the case without a disc has to take it out.
        if (c.empty) {
            EmptyDrive('e');
        } else {
            InsertDisc('e', c.disc);
        }
        // The channel is opened again after the disc has changed, and is then given the player
        // again, so that a missing player cannot be what keeps the journal empty.
        ASSERT_TRUE(OpenChannel());
        ASSERT_EQ(GivePlayer(), S_OK);
        journal->Clear();
        kov::ClearRecordedMessageBoxes();
        PlayFromPane(Request(0, 1, -1, -1, -1, "DVDVideo"));
        // The pane's command and the button each run the check, which accounts for the two message
        // boxes expected below.
        channel->SendMessage(WM_COMMAND, MAKEWPARAM(1190, BN_CLICKED), 0);
        EXPECT_TRUE(journal->calls.empty()); // the player is not even stopped
        EXPECT_FALSE(BrowserWasStopped());
        const auto boxes = kov::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        for (const auto& box : boxes) {
            EXPECT_EQ(box.text, "Insert a DVD-Video disc of this channel into the drive.");
            EXPECT_EQ(box.caption, "No DVD-Video disc");
            EXPECT_EQ(box.owner, channel->GetSafeHwnd());
            EXPECT_EQ(box.type, MB_OK);
        }
    }
}

// The setting is written before the channel opens. Its upper-case E has to find the disc that
// SetUp inserted under a lower-case e.
TEST_F(PlayTest, TheDiscCheckLooksAtTheDriveOfTheCDPathsFirstCharacter) {
    SetMainValue("CD Path", "E:\\");
    ASSERT_TRUE(OpenChannel());
    ASSERT_EQ(GivePlayer(), S_OK);
    journal->Clear();
    PlayFromPane(Request(0, 1, -1, -1, -1, "DVDVideo"));
    EXPECT_EQ(journal->calls.back(), "PlayTitle 1 -1 -1");
    EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
}

// The call is the name at the start of a journal entry; the entry's arguments are not compared.
struct ThrowCase {
    const char* call;
    bool offersErrorReport;
};

// The exception can come at the source, during the placement, at the open or at the start of
// playback. The last row repeats OpenMedia with a player that has no IHostErrorReport: nothing is
// reported then, but the exception still has to be deleted.
TEST_F(PlayTest, APlayerExceptionIsReportedToThePlayerAndDeleted) {
    const std::vector<ThrowCase> cases = {
        {"SelectSource", true}, {"SetVideoHeight", true}, {"OpenMedia", true},
        {"PlayChapter", true},  {"OpenMedia", false},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.offersErrorReport ? "" : ", no IHostErrorReport"));
        journal->Clear();
        kov::ClearRecordedMessageBoxes();
        player->exceptionDeletions = 0;
        player->throwIn = c.call;
        player->offersErrorReport = c.offersErrorReport;
        // The request names a chapter, since otherwise PlayChapter would not be reached and its
        // row could not throw.
        PlayFromPane(Request(0, 2, 3, -1, -1, "DVDVideo"));
        ASSERT_FALSE(journal->calls.empty());
        const std::string last = journal->calls.back();
        if (c.offersErrorReport) {
            EXPECT_EQ(last, "ReportError 23063 The player lost the disc");
            // A result of 0 from rfind with position 0 means that the entry starts with the name.
            // The throwing call stands right before the report, so no StopPlayback or other call
            // comes between them.
            EXPECT_EQ(journal->calls[journal->calls.size() - 2].rfind(c.call, 0), 0u);
        } else {
            EXPECT_EQ(last.rfind(c.call, 0), 0u);
        }
        // A count of 0 would be a leak and 2 a double deletion.
        EXPECT_EQ(player->exceptionDeletions, 1);
        EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
        // The one reference left is the channel's own. A higher count would mean that a reference
        // taken while reporting was not given back.
        EXPECT_EQ(player->OutstandingReferences(), 1u);
    }
}

// The host may close the channel from inside one of its player's calls, as when its own dialog
// ran meanwhile: playback ends there, and the window is not touched again.
TEST_F(PlayTest, TheHostClosingTheChannelDuringAPlayerCallEndsThePlayback) {
    // The three calls close the channel at the very start, after the placement, and in an open
    // that also fails.
    for (const char* closingCall : {"StopPlayback", "SetVideoMode", "OpenMedia"}) {
        SCOPED_TRACE(closingCall);
        ASSERT_TRUE(OpenChannel());
        ASSERT_EQ(GivePlayer(), S_OK);
        // With the failure, the OpenMedia case would go on to show a message owned by the closed
        // window if Play did not notice the closing. The empty list of boxes below rules that out.
        player->openMediaResult = E_FAIL;
        journal->Clear();
        kov::ClearRecordedMessageBoxes();
        bool closed = false;
        journal->during = [&](const std::string& call) {
            if (!closed && call.rfind(closingCall, 0) == 0) {
                // Set before StopVideo, so that a player call made while closing cannot enter this
                // branch a second time.
                closed = true;
                channel->StopVideo();
                channel->DestroyWindow();
                channel.reset();
            }
        };
        // The fixture's pointer is reset while Play is still running, so the call goes through a
        // plain pointer, which is not used again once Play has returned.
        CChannelWindow* window = channel.get();
        window->Play(Request(0, 1, -1, -1, -1, "DVDVideo"));
        // The callback refers to this round's local variable closed, so it has to be removed
        // before the round ends.
        journal->during = nullptr;
        EXPECT_TRUE(closed);
        EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
        EXPECT_EQ(player->OutstandingReferences(), 0u); // the window's reference went with it
    }
}

} // namespace
