// Discs inserted and ejected while the channel is open, as the host reports them.
#include "ChannelFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using kovtest::ChannelFixture;
using kovtest::Disc;
using kovtest::SetEntry;

const char kMoviePage[] = "C:\\App\\html\\movie.htm";
const char kOtherPage[] = "C:\\App\\html\\other.htm";
const char kNoChannelPage[] = "C:\\App\\html\\nokov.htm";
const char kNoDvdPage[] = "C:\\App\\html\\nodvd.htm";

const Disc kMovieDisc{"MOVIE_DISC", "M1", true, {}};
const Disc kOtherDisc{"OTHER_DISC", "O2", true, {}};

enum class Act { Eject, InsertMovie, InsertOther, InsertUnknown, InsertEmptyLabel, InsertNothing };

class DiscChangeTest : public ChannelFixture {
protected:
    void SetUp() override {
        ChannelFixture::SetUp();
        WriteSet(
            {{"MOVIE_DISC", kMoviePage, "movie.bmp"}, {"OTHER_DISC", kOtherPage, "other.bmp"}});
    }
    // Changes the drive's content and reports it as the host does.
    void Do(Act act) {
        switch (act) {
        case Act::Eject:
            EmptyDrive('e');
            channel->OnEjectMedia();
            return;
        case Act::InsertMovie:
            InsertDisc('e', kMovieDisc);
            break;
        case Act::InsertOther:
            InsertDisc('e', kOtherDisc);
            break;
        case Act::InsertUnknown:
            InsertDisc('e', Disc{"UNKNOWN", "", true, {}});
            break;
        case Act::InsertEmptyLabel:
            InsertDisc('e', Disc{"", "", true, {}});
            break;
        case Act::InsertNothing:
            EmptyDrive('e');
            break;
        }
        channel->OnInsertMedia();
    }
};

// What the host does, and what the channel shows and tells the host in answer.
struct Step {
    Act act;
    std::vector<std::string> pages; // navigations of the pane during the step
    std::vector<std::string> hostCalls;
    std::string label; // the disc label stored afterwards
    bool present;
};

struct Sequence {
    const char* what;
    bool discAtStart;
    std::vector<Step> steps;
};

TEST_F(DiscChangeTest, InsertionAndEjectionSequences) {
    const std::vector<Sequence> sequences = {
        {"ejection, then the same disc again",
         true,
         {{Act::Eject, {kNoDvdPage}, {"ClearBanner"}, "", false},
          {Act::InsertMovie, {kMoviePage}, {"SetBanner movie.bmp"}, "MOVIE_DISC", true}}},
        {"another disc of the set",
         true,
         {{Act::InsertOther, {kOtherPage}, {"SetBanner other.bmp"}, "OTHER_DISC", true}}},
        {"the same disc reported again: its page is shown already",
         true,
         {{Act::InsertMovie, {}, {"SetBanner movie.bmp"}, "MOVIE_DISC", true}}},
        {"a disc of no entry",
         true,
         {{Act::InsertUnknown, {kNoChannelPage}, {"ClearBanner"}, "UNKNOWN", true}}},
        {"a disc with an empty label: the no-channel page, not the no-disc one",
         false,
         {{Act::InsertEmptyLabel, {kNoChannelPage}, {"ClearBanner"}, "", true}}},
        {"no disc now and none before: nothing changes",
         false,
         {{Act::InsertNothing, {}, {}, "", false}}},
        {"an insertion report without a disc after one: the no-channel page",
         true,
         {{Act::InsertNothing, {kNoChannelPage}, {"ClearBanner"}, "", false}}},
        {"ejection twice",
         true,
         {{Act::Eject, {kNoDvdPage}, {"ClearBanner"}, "", false},
          {Act::Eject, {}, {"ClearBanner"}, "", false}}},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.what);
        if (s.discAtStart) {
            InsertDisc('e', kMovieDisc);
        } else {
            EmptyDrive('e');
        }
        ASSERT_TRUE(OpenChannel());
        int step = 0;
        for (const Step& st : s.steps) {
            SCOPED_TRACE(step++);
            const std::size_t before = Navigations().size();
            journal->Clear();
            channel->m_nState = 5;
            Do(st.act);
            const auto all = Navigations();
            EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                      st.pages);
            EXPECT_EQ(journal->calls, st.hostCalls);
            EXPECT_EQ(channel->m_strDiscLabel, st.label);
            EXPECT_EQ(channel->m_bDiscPresent != FALSE, st.present);
            // Only the no-disc pages reset the state value.
            const bool noDiscPage = !st.hostCalls.empty() && st.hostCalls[0] == "ClearBanner";
            EXPECT_EQ(channel->m_nState, noDiscPage ? 0 : 5);
        }
        channel.reset();
    }
}

TEST_F(DiscChangeTest, TheStoredIdentifierIsThatOfTheConstruction) {
    InsertDisc('e', kMovieDisc);
    ASSERT_TRUE(OpenChannel());
    EXPECT_EQ(channel->m_strDiscID, "&m1");
    InsertDisc('e', kOtherDisc);
    channel->OnInsertMedia();
    EXPECT_EQ(channel->m_strDiscID, "&m1");
}

TEST_F(DiscChangeTest, ALabelOnInsertionMatchesByVolumeNameOrTheExactIdentifier) {
    WriteSet({{"&Q9", kMoviePage, "byid.bmp"}, {"OTHER_DISC", kOtherPage, "other.bmp"}});
    EmptyDrive('e');
    ASSERT_TRUE(OpenChannel());
    journal->Clear();
    InsertDisc('e', Disc{"SOME_LABEL", "Q9", true, {}});
    channel->OnInsertMedia();
    EXPECT_EQ(LastNavigation(), kMoviePage);
    EXPECT_EQ(journal->calls, std::vector<std::string>{"SetBanner byid.bmp"});
}

// The identifier is kept in lower case from the construction but read afresh on insertion:
// an entry's label must give the same verdict for the same disc either way.
TEST_F(DiscChangeTest, TheSameDiscGetsTheSameEntryAtCreationAndOnInsertion) {
    for (const char* entryLabel : {"&x7q", "&X7Q"}) {
        SCOPED_TRACE(entryLabel);
        WriteSet({{entryLabel, kMoviePage, "byid.bmp"}});
        const Disc disc{"SOME_LABEL", "X7Q", true, {}};
        InsertDisc('e', disc);
        ASSERT_TRUE(OpenChannel());
        EXPECT_EQ(LastNavigation(), kMoviePage);
        EmptyDrive('e');
        channel->OnEjectMedia();
        InsertDisc('e', disc);
        channel->OnInsertMedia();
        EXPECT_EQ(LastNavigation(), kMoviePage);
        channel.reset();
    }
}

// Only the pane hears of a new CD path from the window itself; the set, which expands "{cd}"
// in the entries' pages and in the commands' parameters, must follow the disc there as well.
TEST_F(DiscChangeTest, ANewCDPathReachesThePaneAndTheSet) {
    WriteSet({{"MOVIE_DISC", "{cd}\\html\\movie.htm", "{cd}\\movie.bmp"}});
    SetMainValue("CD Path", "e:");
    InsertDisc('e', kMovieDisc);
    ASSERT_TRUE(OpenChannel());
    EXPECT_EQ(LastNavigation(), "e:\\html\\movie.htm");

    SetMainValue("CD Path", "f:");
    EmptyDrive('e');
    InsertDisc('f', kMovieDisc);
    journal->Clear();
    channel->OnInsertMedia();
    EXPECT_EQ(channel->m_strCDPath, "f:");
    EXPECT_EQ(channel->m_browser.m_strCDPath, "f:");
    EXPECT_EQ(channel->m_set.GetCDPath(), "f:");
    EXPECT_EQ(channel->m_set.ResolvePath("{cd}\\x.htm"), "f:\\x.htm");
    EXPECT_EQ(LastNavigation(), "f:\\html\\movie.htm");
    EXPECT_EQ(journal->calls, std::vector<std::string>{"SetBanner f:\\movie.bmp"});
}

// The host may close the channel from inside its banner call (its own loop ran meanwhile):
// the window must not touch itself afterwards.
TEST_F(DiscChangeTest, TheHostClosingTheChannelDuringTheBannerCallEndsTheChange) {
    struct Case {
        const char* what;
        const char* closingCall;
        std::function<void(CChannelWindow&)> act;
    };
    const std::vector<Case> cases = {
        {"an entry's banner", "SetBanner", [](CChannelWindow& w) { w.OnInsertMedia(); }},
        {"the banner cleared on ejection", "ClearBanner",
         [](CChannelWindow& w) { w.OnEjectMedia(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyDrive('e');
        ASSERT_TRUE(OpenChannel());
        InsertDisc('e', kMovieDisc);
        const HWND control = Control();
        journal->during = [&](const std::string& call) {
            if (call.rfind(c.closingCall, 0) == 0) {
                channel->StopVideo();
                channel->DestroyWindow();
                channel.reset();
            }
        };
        CChannelWindow* window = channel.get();
        c.act(*window);
        journal->during = nullptr;
        EXPECT_EQ(channel, nullptr);
        EXPECT_FALSE(IsWindow(control));
    }
}

} // namespace
