// The reference host's player on real libmpv (no video or sound output), playing the demo's
// discs and media files as scripts/demo.sh makes them. What mpv plays is read back from mpv:
// the player's log lines, and the picture itself (title 1 is a test pattern with a dark top
// left corner, title 2 colour bars with a grey one).
#include "CDvdTitles.h"
#include "CMpvPlayer.h"
#include "CVideoArea.h"
#include "kov/ComPtr.h"
#include "kov/kovplatform.h"
#include "oleauto.h"
#include "support/ColourShare.h"
#include "support/DemoFolder.h"
#include "tools/RunProgram.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// fontconfig loses a few bytes of its parsed configuration when GTK first loads it (in
// fontconfig's XML config reader, not in anything of ours). LeakSanitizer reads this hook of
// the program; other leaks are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

namespace fs = std::filesystem;
using kovtest::DemoFolder;

const std::string kInstallDos = "C:\\Program Files\\Harbour Lights\\";

BSTR NewBstr(const std::string& utf8) {
    glong units = 0;
    gunichar2* text = g_utf8_to_utf16(utf8.c_str(), -1, nullptr, &units, nullptr);
    BSTR bstr = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text), static_cast<UINT>(units));
    g_free(text);
    return bstr;
}

// The brightness of the top left corner of a saved frame, 0 to 255; -1 when it cannot be read.
int CornerBrightness(const fs::path& png) {
    GdkPixbuf* frame = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
    if (frame == nullptr) {
        return -1;
    }
    const guchar* pixel = gdk_pixbuf_get_pixels(frame) + 10 * gdk_pixbuf_get_rowstride(frame) +
                          10 * gdk_pixbuf_get_n_channels(frame);
    const int brightness = (pixel[0] + pixel[1] + pixel[2]) / 3;
    g_object_unref(frame);
    return brightness;
}

class MpvPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        demo = DemoFolder();
        ASSERT_TRUE(fs::exists(demo / "demo-discs" / "HARBOUR_1" / "VIDEO_TS"));
        setenv("KOV_PREFIX", (demo / "demo-prefix").c_str(), 1);
        kov::ResetPlatformState();
        disc = Disc("HARBOUR_1");
    }
    void TearDown() override {
        player.Reset();
        unsetenv("KOV_PREFIX");
        kov::ResetPlatformState();
    }

    std::string Disc(const std::string& name) const {
        return (demo / "demo-discs" / name).string();
    }

    void MakePlayer(MpvPlayerOptions options = {}) {
        options.dvdDevice = [this] { return disc; };
        options.log = [this](const std::string& line) { log.push_back(line); };
        options.openTimeoutMs = 5000;
        player = kov::ComPtr<CMpvPlayer>(new CMpvPlayer(std::move(options)));
    }

    // The channel's order of calls for one playback, up to the open.
    HRESULT Open(const std::string& file) {
        player->StopPlayback();
        player->SelectSource(0, 0, file == "DVDVideo" ? 0 : 1);
        player->SetVideoLeft(0);
        player->SetVideoTop(0);
        player->SetVideoHeight(1024);
        player->SetVideoWidth(1280);
        return player->OpenMedia(NewBstr(file), nullptr);
    }

    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // Lets the main loop read mpv's events until the line is logged.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!Logged(line)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // What mpv reports of a range: where the first picture is (a picture group may start a
    // little off the second asked for) and the end it was told.
    struct Range {
        double start;
        std::string end;
    };
    bool RangeLogged(const Range& range) const {
        const std::string prefix = "mpv range start=";
        for (const std::string& line : log) {
            if (line.rfind(prefix, 0) != 0) {
                continue;
            }
            const size_t endAt = line.find(" end=");
            const double start = std::stod(line.substr(prefix.size(), endAt - prefix.size()));
            if (std::abs(start - range.start) <= 0.25 && line.substr(endAt + 5) == range.end) {
                return true;
            }
        }
        return false;
    }

    bool PlayingLogged() const {
        return std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("mpv playing ", 0) == 0;
        });
    }

    std::string LogText() const {
        std::string text;
        for (const std::string& line : log) {
            text += line + "\n";
        }
        return text;
    }

    int FrameCornerBrightness() {
        const fs::path png = demo / "frame.png";
        fs::remove(png);
        if (!player->SaveVideoFrame(png.string())) {
            return -1;
        }
        return CornerBrightness(png);
    }

    fs::path demo;
    std::optional<std::string> disc;
    std::vector<std::string> log;
    kov::ComPtr<CMpvPlayer> player;
};

// The disc's tables as the demo's authoring script lays them out: title 1 of 6 s with chapters
// at 0, 2 and 4 s, title 2 of 4 s with chapters at 0 and 2 s (dvdauthor moves a mark to the
// picture group it falls in, a few tenths of a second at most).
TEST_F(MpvPlayer, TheDiscsTitlesAndChaptersAreReadAsAuthored) {
    for (const std::string& device : {Disc("HARBOUR_1"), Disc("HARBOUR_1.iso")}) {
        SCOPED_TRACE(device);
        CDvdTitles titles;
        std::string error;
        std::vector<std::string> notices;
        ASSERT_TRUE(titles.Read(device, error, [&](const std::string& line) {
            notices.push_back(line);
        })) << error;
        // libdvdread's notices about the disc come as lines of text, without their frame of
        // asterisks (this libdvdread reads the disc without a CSS library, and says so).
        EXPECT_FALSE(notices.empty());
        for (const std::string& line : notices) {
            EXPECT_FALSE(line.empty());
            EXPECT_EQ(line.find_first_of("*\n"), std::string::npos) << line;
        }
        ASSERT_EQ(titles.TitleCount(), 2);
        EXPECT_NEAR(titles.TitleLength(1).value_or(-1), 6.0, 0.05);
        EXPECT_NEAR(titles.TitleLength(2).value_or(-1), 4.0, 0.05);
        EXPECT_NEAR(titles.ChapterStart(1, 1).value_or(-1), 0.0, 0.01);
        EXPECT_NEAR(titles.ChapterStart(1, 2).value_or(-1), 2.0, 0.3);
        EXPECT_NEAR(titles.ChapterStart(1, 3).value_or(-1), 4.0, 0.3);
        EXPECT_NEAR(titles.ChapterStart(2, 2).value_or(-1), 2.0, 0.3);
        EXPECT_FALSE(titles.ChapterStart(2, 3));
        EXPECT_FALSE(titles.ChapterStart(1, 0));
        EXPECT_FALSE(titles.TitleLength(3));
        EXPECT_FALSE(titles.TitleLength(0));
        EXPECT_EQ(titles.ChapterAt(1, *titles.ChapterStart(1, 3)), 3);
        EXPECT_EQ(titles.ChapterAt(1, 0.5), 1);
        EXPECT_EQ(titles.ChapterAt(3, 0.5), 0);
    }
    CDvdTitles none;
    std::string error;
    EXPECT_FALSE(none.Read(Disc("OTHER"), error));
    EXPECT_FALSE(error.empty());
}

// Titles, chapters and ranges of the disc, as the channel asks for them after a successful
// open of "DVDVideo". Title 2 of the demo is shorter than title 1, so that mpv's own chapter
// list (which is title 1's then) would give itself away.
TEST_F(MpvPlayer, PlaysTheDiscsTitlesChaptersAndRanges) {
    struct Case {
        const char* name;
        const char* device;
        bool chapterCall;
        LONG title, chapterOrFrom, to;
        std::vector<std::string> lines; // logged once playback has started, in this order
        std::optional<Range> range;
        bool titleTwoPicture;
        int endsWithinMs; // the end of the title or range arrives this soon; 0: not waited for
    };
    const std::vector<Case> cases = {
        {"chapter 2 of title 2, to the title's end",
         "HARBOUR_1",
         true,
         2,
         2,
         -1,
         {"channel->player PlayChapter(2, 2, -1, -1)", "mpv playing dvd title=2 chapter=2"},
         std::nullopt,
         true,
         3500},
        {"chapter 3 of title 1",
         "HARBOUR_1",
         true,
         1,
         3,
         -1,
         {"channel->player PlayChapter(1, 3, -1, -1)", "mpv playing dvd title=1 chapter=3"},
         std::nullopt,
         false,
         0},
        {"title 2",
         "HARBOUR_1",
         false,
         2,
         -1,
         -1,
         {"channel->player PlayTitle(2, -1, -1)", "mpv playing dvd title=2 chapter=1"},
         std::nullopt,
         true,
         0},
        {"the whole disc: title 1",
         "HARBOUR_2",
         false,
         -1,
         -1,
         -1,
         {"channel->player PlayTitle(-1, -1, -1)", "mpv playing dvd title=1 chapter=1"},
         std::nullopt,
         false,
         0},
        {"title 1 of the ISO image",
         "HARBOUR_1.iso",
         false,
         1,
         -1,
         -1,
         {"mpv playing dvd title=1 chapter=1"},
         std::nullopt,
         false,
         0},
        {"seconds 2 to 4 of title 1",
         "HARBOUR_1",
         false,
         1,
         2,
         4,
         {"channel->player PlayTitle(1, 2, 4)", "mpv playing dvd title=1 chapter=2"},
         Range{2.0, "4.00"},
         false,
         3200},
        {"seconds 1 to 3 of title 2",
         "HARBOUR_1",
         false,
         2,
         1,
         3,
         {"mpv playing dvd title=2 chapter=1"},
         Range{1.0, "3.00"},
         true,
         0},
        {"a range ending before it starts plays to the title's end",
         "HARBOUR_1",
         false,
         2,
         3,
         1,
         {"mpv playing dvd title=2 chapter=2"},
         Range{3.0, "none"},
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        disc = Disc(c.device);
        MakePlayer();
        ASSERT_EQ(Open("DVDVideo"), S_OK) << LogText();
        // The open only loads the disc: nothing plays yet, of whatever title.
        EXPECT_EQ(log.back(), "channel->player OpenMedia(\"DVDVideo\") = 0");
        const auto started = std::chrono::steady_clock::now();
        if (c.chapterCall) {
            player->PlayChapter(c.title, c.chapterOrFrom, -1, -1);
        } else {
            player->PlayTitle(c.title, c.chapterOrFrom, c.to);
        }
        auto at = std::find(log.begin(), log.end(), "channel->player OpenMedia(\"DVDVideo\") = 0");
        for (const std::string& line : c.lines) {
            at = std::find(at, log.end(), line);
            EXPECT_NE(at, log.end()) << line << "\n" << LogText();
        }
        if (c.range) {
            EXPECT_TRUE(RangeLogged(*c.range)) << LogText();
        }
        const int corner = FrameCornerBrightness();
        if (c.titleTwoPicture) {
            EXPECT_GT(corner, 150) << "expected the colour bars of title 2";
        } else {
            EXPECT_TRUE(corner >= 0 && corner < 80) << "expected the test pattern of title 1";
        }
        if (c.endsWithinMs > 0) {
            EXPECT_TRUE(WaitForLine("mpv end-file reason=eof", std::chrono::seconds(6)))
                << LogText();
            const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            EXPECT_LT(ran.count(), c.endsWithinMs);
            // It ended, and did not run on into the disc's next title.
            EXPECT_EQ(FrameCornerBrightness(), -1);
        }
        player.Reset();
        log.clear();
    }
}

// Titles and chapters the disc lacks play nothing.
TEST_F(MpvPlayer, TitlesAndChaptersTheDiscLacksPlayNothing) {
    struct Case {
        bool chapterCall;
        LONG title, chapter;
        const char* line;
    };
    const std::vector<Case> cases = {
        {false, 3, -1, "player: the disc has no title 3"},
        {false, 0, -1, "player: the disc has no title 0"},
        {true, 2, 3, "player: title 2 has no chapter 3"},
        {true, 1, 0, "player: title 1 has no chapter 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MakePlayer();
        ASSERT_EQ(Open("DVDVideo"), S_OK);
        const HRESULT hr = c.chapterCall ? player->PlayChapter(c.title, c.chapter, -1, -1)
                                         : player->PlayTitle(c.title, -1, -1);
        EXPECT_LT(hr, 0);
        EXPECT_TRUE(Logged(c.line)) << LogText();
        EXPECT_FALSE(PlayingLogged()) << LogText();
        player.Reset();
        log.clear();
    }
}

// OpenMedia answers once mpv has loaded the media or given up on it: a negative result is what
// makes the channel stop and tell the user.
TEST_F(MpvPlayer, OpenMediaAnswersWhatMpvFound) {
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::string> disc;
        bool opens;
        std::string line; // logged before the answer
    };
    const std::string video = kInstallDos + "video\\";
    const std::string harbour = (demo / "demo-install" / "video" / "harbour.mpg").string();
    const std::vector<Case> cases = {
        {"the demo's video by its DOS path", video + "harbour.mpg", {}, true, ""},
        {"its DOS path in another case",
         "c:\\program files\\harbour lights\\VIDEO\\Harbour.MPG",
         {},
         true,
         ""},
        {"the demo's video by its Unix path", harbour, {}, true, ""},
        {"the DVD, named in lower case as pages give it", "dvdvideo", Disc("HARBOUR_1"), true, ""},
        {"a missing file",
         video + "missing.mpg",
         {},
         false,
         "mpv end-file reason=error error=loading failed"},
        {"a damaged file",
         video + "damaged.mpg",
         {},
         false,
         "mpv end-file reason=error error=unrecognized file format"},
        {"a path on no drive",
         "Q:\\movies\\a.mpg",
         {},
         false,
         "player: Q:\\movies\\a.mpg is on no drive"},
        {"the DVD with the drive empty", "DVDVideo", std::nullopt, false,
         "player: the drive holds no disc"},
        {"the DVD with a disc that is no DVD-Video", "DVDVideo", Disc("OTHER"), false,
         "mpv end-file reason=error error=loading failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePlayer();
        disc = c.disc;
        const HRESULT hr = Open(c.file);
        EXPECT_EQ(SUCCEEDED(hr), c.opens) << LogText();
        const std::string call = "channel->player OpenMedia(\"" + c.file + "\") = ";
        EXPECT_EQ(log.back().substr(0, call.size()), call);
        EXPECT_EQ(log.back() == call + "0", c.opens) << log.back();
        if (!c.line.empty()) {
            EXPECT_TRUE(Logged(c.line)) << LogText();
        }
        player.Reset();
        log.clear();
    }
}

// Whether libmpv is mapped into this process.
bool LibmpvIsLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/libmpv.so") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// libmpv (and its hundred-odd libraries) comes with the player's first open, not with the host:
// neither the player's making nor the channel's calls before an open need it. Each case runs in
// a process of its own, since the tests before have loaded libmpv for good.
TEST(MpvPlayerStart, LoadsLibmpvAtTheFirstOpenOnly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        bool open; // the channel's open follows its calls before it
        bool loaded;
    };
    const std::vector<Case> cases = {
        {"made, and the channel's calls before an open", false, false},
        {"the first open, of a file that is not there", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                if (LibmpvIsLoaded()) {
                    std::fprintf(stderr, "loaded before the player was made\n");
                    std::exit(1);
                }
                MpvPlayerOptions options;
                options.openTimeoutMs = 5000;
                kov::ComPtr<CMpvPlayer> player(new CMpvPlayer(std::move(options)));
                player->StopPlayback();
                player->SelectSource(0, 0, 1);
                player->SetVideoLeft(0);
                player->SetVideoWidth(1280);
                player->SetVideoMode(0x1100);
                player->SelectChannel(NewBstr("Harbour Lights"));
                const HRESULT opened =
                    c.open ? player->OpenMedia(NewBstr("/nonexistent/kov-missing.mpg"), nullptr)
                           : S_OK;
                if (FAILED(opened) != c.open) {
                    std::fprintf(stderr, "the open answered 0x%08x\n",
                                 static_cast<unsigned>(opened));
                    std::exit(2);
                }
                const bool loaded = LibmpvIsLoaded();
                player.Reset();
                std::fprintf(stderr, "libmpv loaded: %d\n", loaded ? 1 : 0);
                std::exit(loaded == c.loaded ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A media file plays from its start or over a range of seconds.
TEST_F(MpvPlayer, PlaysAMediaFile) {
    const std::string harbour = kov::DosToUnixPath(kInstallDos + "video\\harbour.mpg").value();
    struct Case {
        LONG from, to;
        std::optional<Range> range;
    };
    for (const Case& c : {Case{-1, -1, std::nullopt}, Case{1, 2, Range{1.0, "2.00"}}}) {
        MakePlayer();
        ASSERT_EQ(Open(kInstallDos + "video\\harbour.mpg"), S_OK) << LogText();
        player->PlayTitle(-1, c.from, c.to);
        EXPECT_TRUE(Logged("mpv playing file=" + harbour)) << LogText();
        EXPECT_EQ(RangeLogged(Range{1.0, "2.00"}), c.range.has_value()) << LogText();
        EXPECT_GE(FrameCornerBrightness(), 0);
        player.Reset();
        log.clear();
    }
}

TEST_F(MpvPlayer, AcceptsTheDiscAndMediaFilesAsSources) {
    struct Case {
        LONG type;
        bool accepted;
    };
    MakePlayer();
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        const HRESULT hr = player->SelectSource(0, 0, c.type);
        EXPECT_EQ(hr == S_OK, c.accepted) << c.type;
        EXPECT_EQ(log.back(), "channel->player SelectSource(0, 0, " + std::to_string(c.type) +
                                  ") = " + (c.accepted ? "0" : "0x80070057"));
    }
}

TEST_F(MpvPlayer, LogsTheChannelSelectionAndTheErrorReports) {
    MakePlayer();
    // Reached as the channel reaches them, from the video player.
    IHostVideoPlayer* video = player.Get();
    kov::ComPtr<IHostChannelSelect> select;
    ASSERT_EQ(video->QueryInterface(IID_IHostChannelSelect, select.PutVoid()), S_OK);
    kov::ComPtr<IHostErrorReport> report;
    ASSERT_EQ(video->QueryInterface(IID_IHostErrorReport, report.PutVoid()), S_OK);
    select->SelectChannel(NewBstr("Küste Nord"));
    EXPECT_EQ(log.back(), "channel->player SelectChannel(\"Küste Nord\")");
    select->SelectChannel(nullptr);
    EXPECT_EQ(log.back(), "channel->player SelectChannel(\"\")");
    INErrorRecord record{42, "Die K\xFC"
                             "ste"};
    EXPECT_EQ(report->ReportError(&record), S_OK);
    EXPECT_EQ(log.back(), "channel->player ReportError(42, \"Die Küste\")");
    EXPECT_EQ(player->ReportError(nullptr), E_POINTER);
}

// With the switch set, the play calls throw what the channel catches and reports; nothing
// plays.
TEST_F(MpvPlayer, ThrowsTheHostsExceptionFromThePlayCallsWhenAsked) {
    MpvPlayerOptions options;
    options.throwOnPlay = true;
    MakePlayer(std::move(options));
    ASSERT_EQ(Open("DVDVideo"), S_OK);
    for (const bool chapter : {false, true}) {
        SCOPED_TRACE(chapter ? "PlayChapter" : "PlayTitle");
        CINException* thrown = nullptr;
        try {
            if (chapter) {
                player->PlayChapter(1, 2, -1, -1);
            } else {
                player->PlayTitle(1, -1, -1);
            }
        } catch (CINException* e) {
            thrown = e;
        }
        ASSERT_NE(thrown, nullptr);
        EXPECT_EQ(thrown->m_error.lCode, 0x1001);
        EXPECT_STREQ(thrown->m_error.szMessage, "The player is set to refuse playback.");
        thrown->Delete();
    }
    EXPECT_FALSE(PlayingLogged()) << LogText();
}

TEST_F(MpvPlayer, StopPlaybackEndsWhatPlays) {
    MakePlayer();
    ASSERT_EQ(Open("DVDVideo"), S_OK);
    player->PlayTitle(1, -1, -1);
    ASSERT_GE(FrameCornerBrightness(), 0) << LogText();
    log.clear();
    player->StopPlayback();
    EXPECT_EQ(log, (std::vector<std::string>{"channel->player StopPlayback()",
                                             "mpv end-file reason=stop"}));
    EXPECT_EQ(FrameCornerBrightness(), -1);
    // Stopping again, with nothing loaded, waits for nothing.
    log.clear();
    player->StopPlayback();
    EXPECT_EQ(log, std::vector<std::string>{"channel->player StopPlayback()"});
    // Nothing is open any more to play.
    EXPECT_LT(player->PlayTitle(1, -1, -1), 0);
    EXPECT_TRUE(Logged("player: nothing is open to play"));
}

GtkWidget* VideoAreaOf(GtkWidget* overlay) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(overlay));
    GtkWidget* area = nullptr;
    for (GList* child = children; child != nullptr; child = child->next) {
        if (GTK_IS_DRAWING_AREA(child->data)) {
            area = GTK_WIDGET(child->data);
        }
    }
    g_list_free(children);
    return area;
}

// GTK on the test's display; false when there is none.
bool StartGtk() {
    // The accessibility bridge is of no use here, and keeps a string for the life of the
    // program that LeakSanitizer would report.
    setenv("NO_AT_BRIDGE", "1", 1);
    return std::getenv("DISPLAY") != nullptr && gtk_init_check(nullptr, nullptr);
}

using kovtest::ColourShare;

// The picture that the area paints. It is drawn apart from the screen, where the windows of
// other programs on the same display could lie over the area.
GdkPixbuf* AreaPicture(GtkWidget* area) {
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(area, cr);
    cairo_destroy(cr);
    GdkPixbuf* picture = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
    cairo_surface_destroy(surface);
    return picture;
}

// With a host window, what plays is painted by the video area: title 1's test pattern has full cyan
// and magenta, title 2's colour bars three-quarter yellow and cyan. The player then ends while the
// title still plays, before the window goes, and the process lives on.
TEST_F(MpvPlayer, DrawsWhatPlaysInTheHostWindowAndEndsWhilePlaying) {
    if (!StartGtk()) {
        GTEST_SKIP() << "no X display";
    }
    using Colour = guchar[3];
    static const Colour kFullCyan = {0x00, 0xff, 0xff};
    static const Colour kFullMagenta = {0xff, 0x00, 0xff};
    static const Colour kBarYellow = {0xbf, 0xbf, 0x00};
    static const Colour kBarCyan = {0x00, 0xbf, 0xbf};
    struct Case {
        LONG title;
        std::vector<const Colour*> shown;
        std::vector<const Colour*> notShown;
    };
    const std::vector<Case> cases = {
        {1, {&kFullCyan, &kFullMagenta}, {&kBarYellow, &kBarCyan}},
        {2, {&kBarYellow, &kBarCyan}, {&kFullCyan, &kFullMagenta}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("title " + std::to_string(c.title));
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWidget* overlay = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(overlay), gtk_label_new("the channel's page"));
        gtk_container_add(GTK_CONTAINER(window), overlay);
        gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
        gtk_widget_show_all(window);
        MpvPlayerOptions options;
        options.videoParent = overlay;
        MakePlayer(std::move(options));
        ASSERT_EQ(Open("DVDVideo"), S_OK) << LogText();
        player->SetVideoWidth(320);
        player->SetVideoHeight(240);
        ASSERT_EQ(player->PlayTitle(c.title, -1, -1), S_OK) << LogText();
        GtkWidget* area = VideoAreaOf(overlay);
        ASSERT_NE(area, nullptr);
        // The first pictures arrive through the main loop; the title plays on for seconds.
        GdkPixbuf* picture = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        bool drawn = false;
        while (!drawn && std::chrono::steady_clock::now() < deadline) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (picture != nullptr) {
                g_object_unref(picture);
            }
            picture = gtk_widget_get_mapped(area) ? AreaPicture(area) : nullptr;
            drawn = picture != nullptr && ColourShare(picture, *c.shown[0]) > 0.02;
        }
        ASSERT_NE(picture, nullptr) << "the area is not shown";
        EXPECT_EQ(gdk_pixbuf_get_width(picture), 320);
        EXPECT_EQ(gdk_pixbuf_get_height(picture), 240);
        for (const Colour* colour : c.shown) {
            EXPECT_GT(ColourShare(picture, *colour), 0.02)
                << "colour " << int((*colour)[0]) << "," << int((*colour)[1]) << ","
                << int((*colour)[2]);
        }
        for (const Colour* colour : c.notShown) {
            EXPECT_LT(ColourShare(picture, *colour), 0.005)
                << "colour " << int((*colour)[0]) << "," << int((*colour)[1]) << ","
                << int((*colour)[2]);
        }
        g_object_unref(picture);
        EXPECT_FALSE(Logged("mpv end-file reason=eof")) << "the title still plays";
        player.Reset();
        EXPECT_EQ(VideoAreaOf(overlay), nullptr);
        gtk_widget_destroy(window);
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        log.clear();
    }
}

// On a display, the video's area lies over the host window where the channel places it,
// filling the window when the placement covers the screen, and goes away when hidden.
TEST(VideoArea, LiesOverTheHostWindowWhereThePlacementSays) {
    if (!StartGtk()) {
        GTEST_SKIP() << "no X display";
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), gtk_label_new("the channel's page"));
    gtk_container_add(GTK_CONTAINER(window), overlay);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    gtk_widget_show_all(window);
    GdkRectangle screen{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
    struct Case {
        const char* name;
        CVideoArea::Placement placement;
        int requestedWidth, requestedHeight; // -1: the area fills the window
        bool fullScreen;
    };
    const std::vector<Case> cases = {
        {"the whole screen, as the channel asks",
         {0, 0, screen.width, screen.height},
         -1,
         -1,
         true},
        {"a part of the screen", {20, 10, 320, 240}, 320, 240, false},
        {"nothing of the screen", {0, 0, 0, 0}, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CVideoArea area(overlay);
            GtkWidget* widget = VideoAreaOf(overlay);
            ASSERT_NE(widget, nullptr);
            EXPECT_FALSE(area.IsShown());
            area.Show(c.placement);
            EXPECT_TRUE(area.IsShown());
            int width = 0;
            int height = 0;
            gtk_widget_get_size_request(widget, &width, &height);
            EXPECT_EQ(width, c.requestedWidth);
            EXPECT_EQ(height, c.requestedHeight);
            EXPECT_EQ(gtk_widget_get_halign(widget) == GTK_ALIGN_FILL, c.requestedWidth == -1);
            EXPECT_EQ(area.IsFullScreen(), c.fullScreen);
            area.Hide();
            EXPECT_FALSE(area.IsShown());
            EXPECT_FALSE(area.IsFullScreen());
        }
        // The area goes with its owner.
        EXPECT_EQ(VideoAreaOf(overlay), nullptr);
    }
    gtk_widget_destroy(window);
}

} // namespace
