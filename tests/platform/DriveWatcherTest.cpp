// The drive watcher on the headless backend: what it tells the top-level windows when the disc
// of a CD-ROM drive comes, goes or is another one. Here it looks only when asked, and its first
// look is the starting point.
#include "platform/drives/DriveWatcher.h"
#include "DriveTestPrefix.h"
#include "dbt.h"
#include "kov/kovdrives.h"
#include "kov/kovplatform.h"
#include "kov/kovwindows.h"
#include "platform/drives/VolumeInformation.h"
#include "support/SpecialFiles.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One device message as a window received it, with the event taken from wParam.
struct Told {
    HWND hWnd;
    WPARAM event;
    DEV_BROADCAST_VOLUME volume; // copied during the call: the record is the sender's
};
// Global because a window procedure is a plain function and has no other way to reach the running
// test. SetUp and each look clear it.
std::vector<Told> told;
// Run by the window procedure on each WM_DEVICECHANGE after it is recorded, when set.
std::function<void(HWND, WPARAM)> onDeviceChange;

// Reads lParam as a volume record whatever the event, so a WM_DEVICECHANGE sent to these windows
// must carry one.
LRESULT RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE) {
        DEV_BROADCAST_VOLUME volume{};
        std::memcpy(&volume, reinterpret_cast<const void*>(lParam), sizeof(volume));
        // Recorded before the hook runs, so that messages caused by the hook come later in the
        // list.
        told.push_back(Told{hWnd, wParam, volume});
        if (onDeviceChange) {
            onDeviceChange(hWnd, wParam);
        }
        return TRUE;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// What a test expects a window to be told: the event and the drive.
struct News {
    // Both fields are compared by the defaulted operator, which lets whole lists be checked for
    // content and order at once.
    WPARAM event;
    char letter;
    bool operator==(const News&) const = default;
};
constexpr WPARAM kArrival = DBT_DEVICEARRIVAL;
constexpr WPARAM kRemoval = DBT_DEVICEREMOVECOMPLETE;

// GoogleTest finds this through the namespace of News, so it has to stay next to that type. A
// failed comparison then prints "removal E" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const News& news) {
    return out << (news.event == kArrival   ? "arrival "
                   : news.event == kRemoval ? "removal "
                                            : "?")
               << news.letter;
}

// The drive a unit mask names, or '?' unless it names exactly one.
char LetterOf(DWORD unitMask) {
    // Comparing for equality rather than testing a bit is what rejects a mask with several drives:
    // 0x10 gives E, while 0x11 and 0 match no single bit and give '?'.
    for (int bit = 0; bit < 26; ++bit) {
        if (unitMask == (DWORD{1} << bit)) {
            return static_cast<char>('A' + bit);
        }
    }
    return '?';
}

// A disc image of ISO 9660 with its label and the date its serial number is made from: the
// primary volume descriptor at sector 16 and the terminator after it, which is all that is read.
std::string WriteIsoImage(const std::string& path, const std::string& label,
                          const std::string& date) {
    // Sectors have 2048 bytes, so sector 16 starts at 0x8000 and the next at 0x8800. The image
    // ends right after that one, at 0x9000.
    std::string image(0x9000, '\0');
    char* primary = image.data() + 0x8000;
    // A volume descriptor starts with its type, the letters CD001 and a version of 1. Type 1 is
    // the primary one, and 255 below marks the end of the list.
    primary[0] = 1;
    std::memcpy(primary + 1, "CD001", 5);
    primary[6] = 1;
    // Blanks the system and volume names, 32 bytes each. The label goes into the second, at 40, so
    // it must not be longer than 32 characters.
    std::memset(primary + 8, ' ', 64);
    std::memcpy(primary + 40, label.data(), label.size());
    // The date must have 16 digits: year, month, day, hour, minute, second and hundredths, as in
    // 2020010112000000. The byte after them, the offset from Greenwich, stays zero from the
    // image's fill.
    std::memcpy(primary + 813, date.data(), 16); // created
    std::memcpy(primary + 830, date.data(), 16); // modified
    char* terminator = image.data() + 0x8800;
    terminator[0] = static_cast<char>(255);
    std::memcpy(terminator + 1, "CD001", 5);
    terminator[6] = 1;
    return kovtest::TempPrefix::WriteFile(path, image);
}

// A test sets up discs, opens windows, takes a first look as the starting point, changes something
// and looks again. The helpers below serve those steps.
class DriveWatcherTest : public ::testing::Test {
protected:
    // The window class is registered once for the suite, since a second registration under the
    // same name would fail.
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &RecordingProc;
        wc.lpszClassName = "KovDriveWatcherTest";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        told.clear();
        onDeviceChange = nullptr;
    }
    void TearDown() override {
        // A hook may hold references to locals of the test body, which has ended by now, so it has
        // to go before destroying windows and pumping can bring another message.
        onDeviceChange = nullptr;
        // Includes handles that a test has already destroyed, so the result of the call is not
        // looked at.
        for (HWND w : windows) {
            DestroyWindow(w);
        }
        kov::PumpMessages();
        // Children are not in the list, so this also shows that they went with their parents. Once
        // no window is left the watch has ended, and the next test gets a starting point of its
        // own.
        EXPECT_EQ(kov::WindowCount(), 0);
        EXPECT_FALSE(kov::PollDrivesNow());
    }

    HWND OpenWindow(HWND parent = nullptr) {
        HWND hWnd = CreateWindowExA(0, "KovDriveWatcherTest", nullptr, parent ? WS_CHILD : 0, 0, 0,
                                    10, 10, parent, nullptr, nullptr, nullptr);
        // Only top-level windows are remembered, because a child is destroyed together with its
        // parent.
        if (parent == nullptr) {
            windows.push_back(hWnd);
        }
        return hWnd;
    }

    // A folder standing for a disc in a CD-ROM drive: its label file and one file.
    std::string MakeDisc(char letter, const std::string& name, const std::string& label) {
        const std::string folder = prefix.MakeFolder(name);
        WriteLabel(folder, label);
        kovtest::TempPrefix::WriteFile(folder + "/VIDEO_TS/VIDEO_TS.IFO", "ifo");
        // These are EXPECT and not ASSERT because the function returns a value, and a fatal
        // assertion can only leave a function that returns nothing.
        EXPECT_TRUE(kov::MarkDriveAsCdrom(letter));
        EXPECT_TRUE(kov::MapDrive(letter, folder));
        return folder;
    }
    // For a disc made of a folder the label is what tells one disc from another, so rewriting this
    // file amounts to changing the disc.
    static void WriteLabel(const std::string& folder, const std::string& label) {
        kovtest::TempPrefix::WriteFile(folder + "/" + kov::VolumeInformation::kLabelFileName,
                                       label + "\n");
    }

    // One look; what the windows were told during it.
    std::vector<Told> Look() {
        // Starts from an empty list, so the result holds just the messages of this look, including
        // those of a look asked for from within it. At least one top-level window has to be open,
        // or the poll reports false.
        told.clear();
        EXPECT_TRUE(kov::PollDrivesNow());
        return told;
    }
    // The news one window got.
    static std::vector<News> NewsFor(const std::vector<Told>& all, HWND hWnd) {
        // Keeps the order of arrival, which the tests compare along with the contents.
        std::vector<News> news;
        for (const Told& t : all) {
            if (t.hWnd == hWnd) {
                news.push_back(News{t.event, LetterOf(t.volume.dbcv_unitmask)});
            }
        }
        return news;
    }

    kovtest::DriveTestPrefix prefix;
    std::vector<HWND> windows;
};

TEST(DriveWatcherCompare, TellsRemovalsThenArrivalsInLetterOrder) {
    using kov::DriveChange;
    using kov::DriveMedia;
    // Disc B differs from A in its label alone and A2 in its serial number alone, so each is shown
    // to be enough to make another disc.
    const kov::DriveMedium empty{};
    const kov::DriveMedium discA{true, "DISC_A", 0x1111};
    const kov::DriveMedium discB{true, "DISC_B", 0x1111};
    const kov::DriveMedium discA2{true, "DISC_A", 0x2222};
    struct Case {
        const char* name;
        DriveMedia before;
        DriveMedia after;
        std::vector<DriveChange> expected;
    };
    // In the last row D: has another disc, F: got one and G: lost one. The removals of D: and G:
    // come first, then the arrivals of D: and F:, so D:'s two changes are not next to each other.
    // Empty drives that come or go are no news.
    const Case cases[] = {
        {"the same disc", {{'E', discA}}, {{'E', discA}}, {}},
        {"a disc put in", {{'E', empty}}, {{'E', discA}}, {{kArrival, 'E'}}},
        {"a disc taken out", {{'E', discA}}, {{'E', empty}}, {{kRemoval, 'E'}}},
        {"another label", {{'E', discA}}, {{'E', discB}}, {{kRemoval, 'E'}, {kArrival, 'E'}}},
        {"another serial", {{'E', discA}}, {{'E', discA2}}, {{kRemoval, 'E'}, {kArrival, 'E'}}},
        {"a drive gone with its disc", {{'E', discA}}, {}, {{kRemoval, 'E'}}},
        {"a new drive with a disc", {}, {{'E', discA}}, {{kArrival, 'E'}}},
        {"an empty drive gone or new", {{'E', empty}}, {{'F', empty}}, {}},
        {"several drives",
         {{'D', discA}, {'F', empty}, {'G', discB}},
         {{'D', discB}, {'F', discA}, {'G', empty}},
         {{kRemoval, 'D'}, {kRemoval, 'G'}, {kArrival, 'D'}, {kArrival, 'F'}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kov::DriveWatcher::Compare(c.before, c.after), c.expected) << c.name;
    }
}

TEST_F(DriveWatcherTest, TheFirstLookIsTheStartingPoint) {
    const std::string folder = MakeDisc('e', "disc", "FIRST");
    HWND top = OpenWindow();
    // Written after the window opened but before the first look. That it goes unreported shows
    // that the look sets the starting point, not the opening of the window.
    WriteLabel(folder, "SECOND");
    EXPECT_TRUE(Look().empty());
    WriteLabel(folder, "THIRD");
    // Another disc counts as two messages, a removal and an arrival.
    EXPECT_EQ(NewsFor(Look(), top).size(), 2u);
}

TEST_F(DriveWatcherTest, ChangesOfADiscFolderReachTheWindow) {
    const std::string folder = MakeDisc('e', "disc", "FIRST");
    HWND top = OpenWindow();
    ASSERT_TRUE(Look().empty());
    const std::vector<News> removal{{kRemoval, 'E'}};
    const std::vector<News> arrival{{kArrival, 'E'}};
    const std::vector<News> another{{kRemoval, 'E'}, {kArrival, 'E'}};
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<News> expected;
    };
    // The steps build on each other: each starts from what the one before left behind, so a row
    // cannot be moved or dropped alone. A drive that is unmapped or loses its mark counts as
    // having lost its disc.
    const Step steps[] = {
        {"another label", [&] { WriteLabel(folder, "SECOND"); }, another},
        {"nothing changed", [] {}, {}},
        {"the folder emptied",
         [&] {
             // Removes the contents and keeps the folder, since an empty folder on a CD-ROM drive
             // means an empty drive.
             for (const auto& entry : fs::directory_iterator(folder)) {
                 fs::remove_all(entry.path());
             }
         },
         removal},
        {"filled again", [&] { WriteLabel(folder, "THIRD"); }, arrival},
        {"the folder removed", [&] { fs::remove_all(folder); }, removal},
        {"made again",
         [&] {
             // The folder alone would still count as an empty drive; the label file is what makes
             // it a disc again.
             prefix.MakeFolder("disc");
             WriteLabel(folder, "THIRD");
         },
         arrival},
        {"the drive unmapped", [] { kov::UnmapDrive('e'); }, removal},
        {"mapped again", [&] { kov::MapDrive('e', folder); }, arrival},
        {"no longer a CD-ROM drive", [] { kov::MarkDriveAsCdrom('e', false); }, removal},
        {"a CD-ROM drive again", [] { kov::MarkDriveAsCdrom('e', true); }, arrival},
    };
    for (const Step& step : steps) {
        step.change();
        // One look for each step. It also becomes the state the next step is compared with, which
        // is why the step without a change brings nothing.
        EXPECT_EQ(NewsFor(Look(), top), step.expected) << step.name;
    }
}

// The labels are equal, so only the serial numbers made from the two dates can tell the discs
// apart. E: is not marked as a CD-ROM drive here; mapping it to a device is enough for it to be
// watched.
TEST_F(DriveWatcherTest, AnotherImageWithTheSameLabelIsAnotherDisc) {
    const std::string first =
        WriteIsoImage(prefix.Scratch() + "/first.iso", "SAME_LABEL", "2020010112000000");
    const std::string second =
        WriteIsoImage(prefix.Scratch() + "/second.iso", "SAME_LABEL", "2021020213000000");
    // As long as the valid images but without their descriptors. It cannot be read as a disc, so
    // changing to it is a removal with no arrival.
    const std::string broken =
        kovtest::TempPrefix::WriteFile(prefix.Scratch() + "/broken.iso", std::string(0x9000, 'x'));
    ASSERT_TRUE(kov::MapDriveDevice('e', first));
    HWND top = OpenWindow();
    ASSERT_TRUE(Look().empty());
    ASSERT_TRUE(kov::MapDriveDevice('e', second));
    EXPECT_EQ(NewsFor(Look(), top), (std::vector<News>{{kRemoval, 'E'}, {kArrival, 'E'}}));
    ASSERT_TRUE(kov::MapDriveDevice('e', broken));
    EXPECT_EQ(NewsFor(Look(), top), (std::vector<News>{{kRemoval, 'E'}}));
}

TEST_F(DriveWatcherTest, EachMessageNamesOneDriveByItsBitInTheVolumeRecord) {
    HWND top = OpenWindow();
    ASSERT_TRUE(Look().empty());
    // A: and Z: are the ends of the mask, bit 0 (0x1) and bit 25 (0x2000000).
    const char letters[] = {'a', 'd', 'q', 'z'}; // z: is the root folder until mapped here
    std::vector<News> expected;
    for (char letter : letters) {
        // The discs are made after the first look, so each one is an arrival with no removal
        // before it.
        MakeDisc(letter, std::string("disc-") + letter, std::string("LABEL_") + letter);
        expected.push_back(News{kArrival, static_cast<char>(letter - 'a' + 'A')});
    }
    const std::vector<Told> all = Look();
    EXPECT_EQ(NewsFor(all, top), expected);
    for (const Told& t : all) {
        EXPECT_EQ(t.volume.dbcv_size, sizeof(DEV_BROADCAST_VOLUME));
        EXPECT_EQ(t.volume.dbcv_devicetype, DBT_DEVTYP_VOLUME);
        EXPECT_EQ(t.volume.dbcv_reserved, 0u);
        EXPECT_EQ(t.volume.dbcv_flags, DBTF_MEDIA);
    }
    // Fatal, because the checks that follow index into the list.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].volume.dbcv_unitmask, 0x1u);
    EXPECT_EQ(all[3].volume.dbcv_unitmask, 0x2000000u);
}

TEST_F(DriveWatcherTest, EveryTopLevelWindowIsToldAtOnceAndNoChild) {
    const std::string folder = MakeDisc('e', "disc", "FIRST");
    HWND first = OpenWindow();
    // Never shown, but told the same as the visible window: being top-level is what counts.
    HWND hidden = OpenWindow();
    ShowWindow(first, SW_SHOW);
    HWND child = OpenWindow(first);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(Look().empty());
    WriteLabel(folder, "SECOND");
    const std::vector<Told> all = Look();
    // Sent during the look, window after window; nothing is left in the queue.
    EXPECT_EQ(kov::PendingMessageCount(), 0);
    // Two events for two windows. The removal goes to both before the arrival goes to either.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].hWnd, first);
    EXPECT_EQ(all[1].hWnd, hidden);
    EXPECT_EQ(all[2].hWnd, first);
    EXPECT_EQ(all[3].hWnd, hidden);
    EXPECT_EQ(all[0].event, kRemoval);
    EXPECT_EQ(all[3].event, kArrival);
    EXPECT_TRUE(NewsFor(all, child).empty());
}

TEST_F(DriveWatcherTest, WatchingRunsFromTheFirstTopLevelWindowToTheLast) {
    const std::string folder = MakeDisc('e', "disc", "FIRST");
    // E: already has a disc, but without a top-level window nobody is watching.
    EXPECT_FALSE(kov::PollDrivesNow());
    HWND first = OpenWindow();
    HWND second = OpenWindow();
    EXPECT_TRUE(kov::PollDrivesNow());
    // One window is left, so the watch goes on from the same starting point and the next change is
    // still reported.
    DestroyWindow(first);
    WriteLabel(folder, "SECOND");
    EXPECT_EQ(NewsFor(Look(), second).size(), 2u);
    DestroyWindow(second);
    EXPECT_FALSE(kov::PollDrivesNow());
    // A change while no window was there to hear of it is where the next watch starts.
    WriteLabel(folder, "THIRD");
    // Opening a window after the last one had gone starts a new watch, whose first look again
    // reports nothing.
    HWND third = OpenWindow();
    EXPECT_TRUE(NewsFor(Look(), third).empty());
    WriteLabel(folder, "FOURTH");
    EXPECT_EQ(NewsFor(Look(), third).size(), 2u);
}

TEST_F(DriveWatcherTest, TheHeadlessBackendLooksOnlyWhenAsked) {
    const std::string folder = MakeDisc('e', "disc", "FIRST");
    HWND top = OpenWindow();
    ASSERT_TRUE(Look().empty());
    WriteLabel(folder, "SECOND");
    // Neither a minute on the timers nor pumping may bring a look. The change is still waiting to
    // be found by the one asked for at the end.
    EXPECT_EQ(kov::AdvanceTimers(60 * 1000), 0);
    kov::PumpMessages();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(NewsFor(Look(), top), (std::vector<News>{{kRemoval, 'E'}, {kArrival, 'E'}}));
}

TEST_F(DriveWatcherTest, ALookAskedForWhileWindowsAreToldWaitsUntilAllWereTold) {
    const std::string folder = MakeDisc('e', "disc", "FIRST");
    HWND first = OpenWindow();
    HWND second = OpenWindow();
    ASSERT_TRUE(Look().empty());
    bool changedAgain = false;
    onDeviceChange = [&](HWND hWnd, WPARAM event) {
        // The flag limits this to the first removal, because the second round brings this window
        // another one.
        if (hWnd == first && event == kRemoval && !changedAgain) {
            changedAgain = true;
            WriteLabel(folder, "THIRD");
            // Reports true but only notes the request. Told at once, the news of THIRD would land
            // between the removal and the arrival of SECOND.
            EXPECT_TRUE(kov::PollDrivesNow());
        }
    };
    WriteLabel(folder, "SECOND");
    const std::vector<Told> all = Look();
    // First the change from FIRST to SECOND for both windows, then the one from SECOND to THIRD,
    // found by the postponed look.
    const std::vector<News> twice{
        {kRemoval, 'E'}, {kArrival, 'E'}, {kRemoval, 'E'}, {kArrival, 'E'}};
    EXPECT_EQ(NewsFor(all, first), twice);
    EXPECT_EQ(NewsFor(all, second), twice);
}

TEST_F(DriveWatcherTest, ALookDoesNotWaitForAFifo) {
    struct Case {
        const char* name;
        std::function<void(const std::string& scratch)> map;
        std::vector<News> expected;
    };
    // Opening a FIFO for reading normally blocks until someone writes to it. A label file of that
    // kind still leaves a folder with contents, so the disc arrives; a device of that kind is no
    // disc and brings no news.
    const Case cases[] = {
        {"the label file is a FIFO",
         [](const std::string& scratch) {
             fs::create_directories(scratch + "/fifo-disc/VIDEO_TS");
             kovtest::MakeFifo(scratch + "/fifo-disc/" + kov::VolumeInformation::kLabelFileName);
             kov::MarkDriveAsCdrom('f');
             kov::MapDrive('f', scratch + "/fifo-disc");
         },
         {{kArrival, 'F'}}},
        {"the device is a FIFO",
         [](const std::string& scratch) {
             kov::MapDriveDevice('g', kovtest::MakeFifo(scratch + "/fifo-device"));
         },
         {}},
    };
    HWND top = OpenWindow();
    ASSERT_TRUE(Look().empty());
    const kovtest::HangGuard guard;
    // F: stays mapped during the second case. It was reported already, so nothing is expected
    // there.
    for (const Case& c : cases) {
        c.map(prefix.Scratch());
        EXPECT_EQ(NewsFor(Look(), top), c.expected) << c.name;
    }
}

} // namespace
