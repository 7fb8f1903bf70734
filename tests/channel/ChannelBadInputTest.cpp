// Input the channel window must survive: oversized and odd media paths, files that are no
// files, banners that are no bitmaps, and registry values of the wrong kind.
#include "ChannelFixture.h"

#include "browser/ChannelCommands.h"
#include "support/SpecialFiles.h"

#include <string>
#include <vector>

namespace {

using kovtest::ChannelFixture;
using kovtest::Disc;

// The tests feed bad data in at one of four places (the pane's request, the set file, the
// registry, a disc's files) and judge the window by what it passed to the host or showed in a
// message box.
class ChannelBadInputTest : public ChannelFixture {
protected:
    // Writes the request straight into the pane, so no link has to be parsed. Command posts and
    // then pumps, so the play attempt is over when this returns.
    void PlayFile(const std::string& file) {
        PlayRequest request;
        request.type = 1;
        request.file = file;
        channel->m_browser.m_request = request;
        Command(CMD_PLAY_VIDEO, reinterpret_cast<LPARAM>(&channel->m_browser));
    }
    void OpenWithPlayerThatCannotOpen() {
        WriteSet({});
        InsertDisc('e', Disc{"MOVIE_DISC", "", true, {}});
        ASSERT_TRUE(OpenChannel());
        ASSERT_EQ(GivePlayer(), S_OK);
        player->openMediaResult = E_FAIL;
        // Cleared last, so that the banner and player calls made while opening don't mix with
        // those of the play request.
        journal->Clear();
    }
};

TEST_F(ChannelBadInputTest, APlayRequestWithA10KilobyteFileIsHandedOnAndExplainedWhole) {
    OpenWithPlayerThatCannotOpen();
    // 10 + 10240 + 4 = 10254 characters, far beyond MAX_PATH (260), so a fixed path buffer on the
    // way would show as a shortened text.
    const std::string file = "C:\\movies\\" + std::string(10 * 1024, 'v') + ".mpg";
    PlayFile(file);
    // Guards the index below: with fewer than two calls, the unsigned size() - 2 would wrap
    // around. OpenMedia is last but one because one more player call follows its failure.
    ASSERT_GE(journal->calls.size(), 2u);
    EXPECT_EQ(journal->calls[journal->calls.size() - 2], "OpenMedia " + file);
    const auto boxes = kov::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The channel Test Channel cannot find the video " + file + " on its disc.");
}

TEST_F(ChannelBadInputTest, AMediaFileThatIsAFifoCountsAsMissingAndNeverBlocks) {
    OpenWithPlayerThatCannotOpen();
    ASSERT_FALSE(kovtest::MakeFifo(DriveC() + "/movies/pipe.mpg").empty());
    // Opening a FIFO for reading waits until somebody writes to it. The guard lives to the end of
    // the test and so covers the folder case too.
    kovtest::HangGuard guard;
    PlayFile("C:\\movies\\pipe.mpg");
    const auto boxes = kov::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The channel Test Channel cannot find the video C:\\movies\\pipe.mpg on its disc.");
    // A folder of that name is no file either.
    kov::ClearRecordedMessageBoxes();
    std::filesystem::create_directories(DriveC() + "/movies/folder.avi");
    PlayFile("C:\\movies\\folder.avi");
    ASSERT_EQ(kov::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(kov::RecordedMessageBoxes()[0].caption, "Playback");
}

TEST_F(ChannelBadInputTest, ABannerThatIsNoBitmapIsOnlyHandedToTheHost) {
    WriteOnC("banners/banner.bmp", "this is no bitmap at all");
    // The first banner is an existing file with the wrong content, the second is 200 bytes that
    // aren't even a path. Both have to reach the host unchanged.
    WriteSet({{"MOVIE_DISC", "C:\\App\\html\\movie.htm", "C:\\banners\\banner.bmp"},
              {"OTHER", "C:\\App\\html\\other.htm", std::string(200, '\xFF')}});
    InsertDisc('e', Disc{"MOVIE_DISC", "", true, {}});
    ASSERT_TRUE(OpenChannel());
    EXPECT_EQ(journal->calls, std::vector<std::string>{"SetBanner C:\\banners\\banner.bmp"});
    EXPECT_EQ(LastNavigation(), "C:\\App\\html\\movie.htm");
    InsertDisc('e', Disc{"OTHER", "", true, {}});
    channel->OnInsertMedia();
    EXPECT_EQ(journal->calls.back(), "SetBanner " + std::string(200, '\xFF'));
    // The window itself loads no image: its slots stay empty and paint nothing.
    for (const CDib& slot : channel->m_dib) {
        EXPECT_TRUE(slot.IsEmpty());
    }
    // UpdateWindow paints at once instead of waiting for the message loop, so the empty slots go
    // through the paint code inside this test.
    channel->Invalidate(TRUE);
    UpdateWindow(channel->GetSafeHwnd());
}

TEST_F(ChannelBadInputTest, ACDPathValueOfAnotherKindIsReadAsItsBytes) {
    WriteSet({});
    EmptyDrive('g');
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kovtest::kMainKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE dword[] = {0x78, 0, 0, 0}; // "x" and zeros
    ASSERT_EQ(RegSetValueExA(key, "CD Path", 0, REG_DWORD, dword, 4), ERROR_SUCCESS);
    RegCloseKey(key);
    // The bytes are read as text up to the first zero, whatever type the value has: 78 00 00 00
    // gives "x". Constructing the window is enough, as the path is read before any window is
    // created.
    EXPECT_EQ(CChannelWindow().m_strCDPath, "x");
    const BYTE zeros[] = {0, 0, 0, 0};
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kovtest::kMainKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "CD Path", 0, REG_BINARY, zeros, 4), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(CChannelWindow().m_strCDPath, "g:"); // empty text: the drive search
}

TEST_F(ChannelBadInputTest, AnIdentifierFileOfGarbageGivesAnIdentifierOfItsFirst21Characters) {
    WriteSet({});
    InsertDisc(
        'e',
        Disc{"L", "", true, {{"disc.id", "[Marrowdeck]\nid=" + std::string(300, '\xC4') + "\n"}}});
    CChannelWindow window;
    // Of the 300 bytes 0xC4 the first 21 are kept, each becomes 0xE4, and "&" goes in front: 22
    // characters in all.
    EXPECT_EQ(window.m_strDiscID, "&" + std::string(21, '\xE4')); // lower case in the code page
}

} // namespace
