// kovhost on the demo, as a user runs it: the demo made as scripts/demo.sh makes it (the
// component installed beside the demo's set file and registered with kovreg), kovhost driven by
// scripts on the headless backend and on the GTK one (this test runs under Xvfb), its log and
// its files read afterwards.
#include "support/ColourShare.h"
#include "support/DemoFolder.h"
#include "tools/RunProgram.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kovtest::DemoFolder;
using kovtest::MakeTemporaryFolder;
using kovtest::TemporaryFolder;

// Gives an empty string for a file that cannot be opened, so a run that wrote no log shows up as
// missing lines.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// a program that reads it starts. The path needs a parent folder, which is made when it is
// missing.
void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// An X display of the tests' own (Xvfb, which picks a free display number itself), so that
// kovhost's window is alone on it: with no window manager, the windows that other test programs
// open at the same time on a shared display would lie over it in a screenshot. Without Xvfb
// the tests use the display they were started with.
class PrivateDisplay {
public:
    // Starts the server as a child process and learns its display number through a pipe. Each
    // failure on the way (no pipe, no fork, no server) ends with an empty name.
    PrivateDisplay() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return;
        }
        // The child gets both ends of the pipe, and the write end stays open across exec, which is
        // how the server can write to it.
        m_server = fork();
        if (m_server == 0) {
            close(pipeFds[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives the tests
            // The server takes the descriptor as a decimal number on its command line.
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached when exec fails. _exit skips the exit handlers and stream buffers copied
            // from the test program, and the end of the child closes its write end, which tells
            // the parent at once.
            _exit(127);
        }
        // The parent must let go of its own write end: while it is open, a server that died would
        // not show as end of file, and the loop below would wait for its whole timeout.
        close(pipeFds[1]);
        // Xvfb writes the display's number once it takes connections.
        std::string number;
        pollfd ready{pipeFds[0], POLLIN, 0};
        char c = 0;
        // Reads one byte at a time, each after a poll of at most ten seconds, so a hanging server
        // cannot block the tests. The loop ends at the newline, at end of file, on an error or
        // timeout, and at once when fork failed. "99" and a newline give the name ":99".
        while (m_server > 0 && poll(&ready, 1, 10000) == 1 && read(pipeFds[0], &c, 1) == 1 &&
               c != '\n') {
            number += c;
        }
        close(pipeFds[0]);
        if (!number.empty()) {
            m_name = ":" + number;
        }
    }
    // Waits after the signal, so that the server is really gone and leaves no zombie behind.
    ~PrivateDisplay() {
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }
    // A copy would signal and wait for the same process a second time.
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N"; empty when Xvfb did not start.
    const std::string& Name() const { return m_name; }

private:
    // Also -1 when the pipe or fork failed, in which case there is nothing to stop.
    pid_t m_server = -1;
    std::string m_name;
};

// The server is started on the first call and shared by the later ones; as a static it is stopped
// when the test program exits. DISPLAY is set in this process, from which kovhost inherits it.
void UsePrivateDisplay() {
    static const PrivateDisplay display;
    if (!display.Name().empty()) {
        setenv("DISPLAY", display.Name().c_str(), 1);
    }
}

enum class Backend { Headless, Gtk };

// The words are those of kovhost's "host backend" log line, which a test compares with them, so
// they are more than labels for failures.
const char* NameOf(Backend backend) {
    return backend == Backend::Headless ? "headless" : "gtk";
}

// What is left of one finished kovhost run. The tests judge by this and by the files the run
// wrote; they do not look into the process while it runs.
struct HostRun {
    int status;
    std::string err;
    std::string log;

    // The log lines that contain the text, in order.
    std::vector<std::string> Lines(const std::string& text) const {
        std::vector<std::string> lines;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) {
            if (line.find(text) != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    bool Has(const std::string& text) const { return !Lines(text).empty(); }
    // Whether the texts come in this order, each on a later line than the one before.
    bool InOrder(const std::vector<std::string>& texts) const {
        std::istringstream in(log);
        // Index of the first text not found yet. A line moves it by one at most, so two texts on
        // the same line do not both count, and lines that match nothing are passed over. With the
        // texts "a" and "b", the log lines a, x, b pass, while b, a fails. An empty list passes.
        std::size_t next = 0;
        for (std::string line; next < texts.size() && std::getline(in, line);) {
            if (line.find(texts[next]) != std::string::npos) {
                ++next;
            }
        }
        return next == texts.size();
    }
};

// Gives each test the demo in a known condition: first disc in the drive, no saved state, no
// printed files. Run then starts kovhost on it and waits for its end. The tests share the
// environment variables, which are therefore set anew before each test.
class KovhostTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo = DemoFolder();
        ASSERT_FALSE(demo.empty());
        UsePrivateDisplay();
        // Set for each test and not just once, because one test points it at an empty prefix.
        setenv("KOV_PREFIX", (demo / "demo-prefix").c_str(), 1);
        // Printing goes to the demo's configured PDF folder, with a display too.
        setenv("KOV_PRINT_DIALOG", "headless", 1);
        // A script may have left another disc, or none, in the drive.
        Drive({"insert", "HARBOUR_1"});
        std::error_code ignored;
        // The error is dropped because a state file that is not there is just what is wanted.
        fs::remove(StateFile(), ignored);
        // The print test expects exactly one PDF, so those of earlier runs have to go.
        fs::remove_all(demo / "demo-prints", ignored);
        fs::create_directories(demo / "demo-prints");
    }

    // A failing script marks the test as failed, but the ASSERT leaves just this function, not the
    // caller.
    static void Drive(const std::vector<std::string>& args) {
        const ProgramResult r = RunProgram(std::string(SOURCE_DIR) + "/demo/drive.sh", args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Lies under the folder that SetUp puts in KOV_PREFIX, so kovhost finds the same file by its
    // default path.
    fs::path StateFile() const { return demo / "demo-prefix" / "kovhost" / "channel.state"; }

    // Writes the script, runs kovhost to its end and gathers status, error output and log. The
    // files have fixed names in the demo folder, so runs must follow one another, not overlap.
    HostRun Run(Backend backend, const std::string& script,
                std::vector<std::string> extra = {}) const {
        const fs::path scriptFile = demo / "script.txt";
        const fs::path logFile = demo / "kovhost.log";
        WriteText(scriptFile, script);
        // No run may open a real browser, whatever link its script follows.
        std::vector<std::string> args = {"--log", logFile.string(), "--script", scriptFile.string(),
                                         "--no-browser"};
        if (backend == Backend::Headless) {
            args.push_back("--headless");
        }
        // What a test adds comes last, after the options shared by all runs.
        args.insert(args.end(), extra.begin(), extra.end());
        // A bound for a kovhost that hangs; the script's own waits are meant to fail earlier, with
        // a reason in the output.
        const ProgramResult result = RunProgram(KOVHOST_PATH, args, {.timeoutSeconds = 60});
        return HostRun{result.status, result.err, ReadText(logFile)};
    }

    fs::path demo;
};

constexpr Backend kBothBackends[] = {Backend::Headless, Backend::Gtk};
// The install folder as the channel names it, with Windows separators. It ends in one, so a
// relative path can be appended directly.
const std::string kInstall = "C:\\Program Files\\Harbour Lights\\";

// Follows a whole session through the log, from looking up the control to releasing it.
TEST_F(KovhostTest, TheEntryPageShowsWithItsBannerPicture) {
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(NameOf(backend));
        const HostRun run = Run(backend, "wait page\nquit\n");
        EXPECT_EQ(run.status, 0) << run.err << run.log;
        EXPECT_TRUE(run.Has(std::string("host backend ") + NameOf(backend))) << run.log;
        // The order matters as much as the calls: the banner is set before the channel opens, and
        // the state is asked for after showing but before closing, while the channel can still
        // answer.
        EXPECT_TRUE(
            run.InOrder({"host->com CLSIDFromProgID(\"KOVDVD2.Kovdvd2Ctrl.1\") = 0",
                         "host->com CoCreateInstance(IChannel) = 0",
                         "channel->host SetBanner(\"" + kInstall + "banners\\crossing.bmp\")",
                         "host: banner picture ", "host->channel OpenChannel(",
                         "host->channel ShowChannel(SW_SHOW) = 0", "host->channel GetState() = 0",
                         "host->channel CloseChannel() = 1", "host->channel Release()"}))
            << run.log;
        EXPECT_EQ(run.Lines("host: banner picture ").size(), 1u);
        // The channel named the picture by its Windows path; here the log has the path with
        // forward slashes, which shows that the host translated it and could read the picture's
        // size.
        EXPECT_TRUE(run.Has("banners/crossing.bmp 468x60")) << run.log;
        // One page line in the whole run means that the entry page was loaded once and nothing
        // replaced it.
        const std::vector<std::string> pages = run.Lines("page ");
        ASSERT_EQ(pages.size(), 1u) << run.log;
        EXPECT_TRUE(pages[0].ends_with("/html/crossing.htm")) << pages[0];
    }
}

TEST_F(KovhostTest, TheInternetLinkReachesTheHostWithAllThreeIdentifiersFilled) {
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(NameOf(backend));
        // The link is named by its visible text. The wait then keeps quit from ending the run
        // before the host has logged the address.
        const HostRun run = Run(backend, "wait page\nfollow Register this disc on the web\n"
                                         "wait internet channel\nquit\n");
        EXPECT_EQ(run.status, 0) << run.err << run.log;
        EXPECT_TRUE(run.Has("channel->host OpenInetChannel(\"http://www.example.com/harbour/"
                            "register?from=crossing&DISCID=HL0001&USERID=demo-user-42&OEM=HARBOUR-"
                            "MFG-1\")"))
            << run.log;
        EXPECT_TRUE(run.Has("host: internet channel DISCID=HL0001 USERID=demo-user-42 "
                            "OEM=HARBOUR-MFG-1"))
            << run.log;
        // Holds because Run passes --no-browser; the address is logged but not handed on.
        EXPECT_FALSE(run.Has("browser")) << "--no-browser opens nothing";
    }
}

// Takes the drive through four conditions: the entry's own disc, no disc, another known disc, and
// one the channel has no entry for.
TEST_F(KovhostTest, DiscChangesShowTheMissingDiscTheOtherEntryAndTheNoChannelPage) {
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(NameOf(backend));
        // SetUp put this disc in once, but the first backend's run ends with OTHER in the drive,
        // so the second needs it again.
        Drive({"insert", "HARBOUR_1"});
        // Each change is followed by a wait for its page, so the next change does not come before
        // the channel has dealt with the last.
        const HostRun run = Run(backend, "wait page\n"
                                         "eject\nwait nodvd.htm\n"
                                         "insert HARBOUR_2\nwait nightshift.htm\n"
                                         "insert OTHER\nwait nokov.htm\nquit\n");
        EXPECT_EQ(run.status, 0) << run.err << run.log;
        // The headless control loads a page inside the channel's call, the engine after it:
        // the pages are in order with the drive's news, the calls in order among themselves.
        EXPECT_TRUE(
            run.InOrder({"page ", "drive D: removal", "channel->host ClearBanner()",
                         "/html/nodvd.htm", "drive D: arrival",
                         "channel->host SetBanner(\"" + kInstall + "banners\\nightshift.bmp\")",
                         "/html/nightshift.htm", "drive D: removal", "drive D: arrival",
                         "channel->host ClearBanner()", "/html/nokov.htm"}))
            << run.log;
        EXPECT_TRUE(
            run.InOrder({"host->channel EjectMedia() = 0", "host->channel InsertMedia() = 0",
                         "host->channel EjectMedia() = 0", "host->channel InsertMedia() = 0"}))
            << run.log;
        // The text matches both EjectMedia and InsertMedia. The eject gives one call, the insert
        // into the empty drive one, and the insert of OTHER over a loaded disc two, a removal and
        // an arrival: four, so no change was reported twice.
        EXPECT_EQ(run.Lines("Media() = 0").size(), 4u) << run.log;
    }
}

// What mpv itself reports once it plays (its properties read back) shows that the channel's
// request reached it as meant.
TEST_F(KovhostTest, PlayLinksPlayWhatTheyNameInMpv) {
    // One link on one backend, the log text that shows it has taken effect, and the lines expected
    // in order. The prefix and the ending are for lines whose middle varies, such as a path that
    // depends on where the demo lies.
    struct Case {
        Backend backend;
        const char* link;
        const char* waitFor;
        std::vector<std::string> lines;
        // A line of mpv's that begins so must end so (its values are read back together).
        const char* linePrefix = nullptr;
        const char* lineEnd = nullptr;
    };
    // The cases compare both ends of the chain: what the channel asked the player for and what mpv
    // then reports. PlayTitle(2, 1, 3), for instance, has to come back as title 2 with a range
    // that starts at 1.0 and ends at 3.00.
    const Case cases[] = {
        {Backend::Headless,
         "Chapter 2: leaving the harbour",
         "mpv playing",
         {"channel->player SelectSource(0, 0, 0) = 0", "channel->player SetVideoMode(0x1100)",
          "channel->player OpenMedia(\"dvdvideo\") = 0",
          "channel->player PlayChapter(1, 2, -1, -1)", "mpv playing dvd title=1 chapter=2"}},
        {Backend::Gtk,
         "Chapter 2: leaving the harbour",
         "mpv playing",
         {"channel->player PlayChapter(1, 2, -1, -1)", "mpv playing dvd title=1 chapter=2"}},
        {Backend::Headless,
         "Play the crossing (title 1)",
         "mpv playing",
         {"channel->player SetVideoMode(0x10000000)", "channel->player PlayTitle(1, -1, -1)",
          "mpv playing dvd title=1 chapter=1"}},
        {Backend::Headless,
         "The lighthouse, seconds 1 to 3 of title 2",
         "mpv range",
         {"channel->player PlayTitle(2, 1, 3)", "mpv playing dvd title=2 chapter=1",
          "mpv range start=1.0"},
         "mpv range ",
         " end=3.00"},
        {Backend::Gtk,
         "The lighthouse, seconds 1 to 3 of title 2",
         "mpv range",
         {"channel->player PlayTitle(2, 1, 3)", "mpv playing dvd title=2 chapter=1"},
         "mpv range ",
         " end=3.00"},
        {Backend::Headless,
         "The harbour at dusk",
         "mpv playing",
         {"channel->player SelectSource(0, 0, 1) = 0",
          "channel->player OpenMedia(\"" + kInstall + "video\\harbour.mpg\") = 0",
          "mpv playing file="},
         "mpv playing file=",
         "/video/harbour.mpg"},
        {Backend::Headless,
         "Switch the player to channel 2",
         "SelectChannel",
         {"channel->player SelectChannel(\"2\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.backend)) + ": " + c.link);
        // Waiting for the case's own text matters: the range is reported on a line of its own, so
        // waiting just for "mpv playing" could quit before it is logged.
        const HostRun run = Run(c.backend, std::string("wait page\nfollow ") + c.link + "\nwait " +
                                               c.waitFor + "\nquit\n");
        EXPECT_EQ(run.status, 0) << run.err << run.log;
        EXPECT_TRUE(run.InOrder(c.lines)) << run.log;
        // What the disc readers have to say goes to the host's log, not to the terminal.
        EXPECT_EQ(run.err.find("libdvd"), std::string::npos) << run.err;
        // Exactly one line may have the prefix, so a second start of playback would fail here as
        // well.
        if (c.linePrefix != nullptr) {
            const std::vector<std::string> lines = run.Lines(c.linePrefix);
            ASSERT_EQ(lines.size(), 1u) << run.log;
            EXPECT_TRUE(lines[0].ends_with(c.lineEnd)) << lines[0];
        }
    }
}

using kovtest::ColourShare;

// On GTK the video shows in the host window, over the page: a screenshot while a title plays
// has that title's colours (title 1 is a test pattern with full cyan and magenta, title 2
// colour bars with three-quarter yellow and cyan), not the other's, and little of the page's
// blue (which the banner in the header and a bar of title 2 have too).
TEST_F(KovhostTest, ADvdPlayOnGtkShowsTheTitleInTheHostWindow) {
    using Colour = guchar[3];
    // A full channel is 0xff, 255. Three quarters of that is about 191, which is 0xbf in the bar
    // colours, so the two titles can be told apart by the same hues at different strength.
    static const Colour kFullCyan = {0x00, 0xff, 0xff};
    static const Colour kFullMagenta = {0xff, 0x00, 0xff};
    static const Colour kBarYellow = {0xbf, 0xbf, 0x00};
    static const Colour kBarCyan = {0x00, 0xbf, 0xbf};
    static const Colour kPageBlue = {0x0b, 0x2a, 0x45};
    struct Case {
        const char* link;
        // Pointers, because a vector cannot hold plain arrays; the colours are static and outlive
        // the cases.
        std::vector<const Colour*> shown;
        std::vector<const Colour*> notShown;
    };
    const Case cases[] = {
        {"Chapter 2: leaving the harbour", {&kFullCyan, &kFullMagenta}, {&kBarYellow, &kBarCyan}},
        {"The lighthouse, seconds 1 to 3 of title 2",
         {&kBarYellow, &kBarCyan},
         {&kFullCyan, &kFullMagenta}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const fs::path shot = demo / "playing.png";
        std::error_code ignored;
        // Both cases write the same file. Without this, a screenshot that failed could be hidden
        // by the picture of the case before.
        fs::remove(shot, ignored);
        // mpv reports that it plays before a frame is sure to be on the screen, so the script
        // sleeps a little before it takes the picture.
        const HostRun run = Run(Backend::Gtk, std::string("wait page\nfollow ") + c.link +
                                                  "\nwait mpv playing\nsleep 300\nscreenshot " +
                                                  shot.string() + "\nquit\n");
        EXPECT_EQ(run.status, 0) << run.err << run.log;
        GdkPixbuf* picture = gdk_pixbuf_new_from_file(shot.c_str(), nullptr);
        ASSERT_NE(picture, nullptr) << run.log;
        for (const Colour* colour : c.shown) {
            // The limits lie well apart, over 0.02 for the title's own colours and under 0.005 for
            // the other's, which leaves room for stray pixels from scaling and video compression.
            EXPECT_GT(ColourShare(picture, *colour), 0.02)
                << "colour " << int((*colour)[0]) << "," << int((*colour)[1]) << ","
                << int((*colour)[2]);
        }
        for (const Colour* colour : c.notShown) {
            EXPECT_LT(ColourShare(picture, *colour), 0.005)
                << "colour " << int((*colour)[0]) << "," << int((*colour)[1]) << ","
                << int((*colour)[2]);
        }
        // The page's blue may not be absent altogether, since the banner and one bar have it too,
        // so this allows some of it.
        EXPECT_LT(ColourShare(picture, kPageBlue), 0.2) << "the page shows through";
        g_object_unref(picture);
        // The player, and its video, ends before the window does.
        EXPECT_TRUE(run.InOrder({"host->channel CloseChannel() = 1", "host->player Release()",
                                 "player: mpv ends", "host: window destroyed"}))
            << run.log;
    }
}

// The damaged file of the demo: mpv cannot open it, OpenMedia fails, the channel stops the
// player and tells the user; on GTK the script answers the box as the user would.
TEST_F(KovhostTest, AFileThePlayerCannotOpenShowsTheChannelsMessage) {
    for (const Backend backend : kBothBackends) {
        SCOPED_TRACE(NameOf(backend));
        // The script waits until the box is logged before it answers, as an answer with no box
        // open passes without effect.
        const HostRun run = Run(backend, "wait page\nfollow A damaged video file\n"
                                         "wait MessageBox\nanswer\nquit\n");
        EXPECT_EQ(run.status, 0) << run.err << run.log;
        // The text "= 0x8" is the start of a failing HRESULT printed in hex, such as 0x80004005:
        // the top bit marks failure. The test does not depend on which failure it is.
        EXPECT_TRUE(
            run.InOrder({"channel->player OpenMedia(\"" + kInstall + "video\\damaged.mpg\") = 0x8",
                         "channel->player StopPlayback()",
                         "channel->user MessageBox(\"This MPEG Video File is not supported"}))
            << run.log;
        // Fails just for GTK: there the box has to be open when the answer comes, whereas the
        // headless run may log that none is.
        EXPECT_FALSE(run.Has("script answer: no message box is open") && backend == Backend::Gtk)
            << "the GTK box waited for its answer";
    }
}

TEST_F(KovhostTest, APlayerThatThrowsIsReportedBackToIt) {
    // "Chapter 2" is just the beginning of the link's text, and that is enough to find it.
    const HostRun run =
        Run(Backend::Headless, "wait page\nfollow Chapter 2\nwait ReportError\nquit\n",
            {"--player-throws"});
    EXPECT_EQ(run.status, 0) << run.err << run.log;
    EXPECT_TRUE(run.InOrder({"channel->player PlayChapter(1, 2, -1, -1)",
                             "player: throws CINException(", "channel->player ReportError("}))
        << run.log;
    // The exception replaces the playback, so mpv must not report any.
    EXPECT_FALSE(run.Has("mpv playing")) << run.log;
}

TEST_F(KovhostTest, ThePrintLinkWritesAPdfThroughTheConfiguredPrinter) {
    // There is no wait after the follow, so the PDF has to be complete by the time kovhost has
    // ended.
    const HostRun run = Run(Backend::Headless, "wait page\nfollow Print the story\nquit\n");
    EXPECT_EQ(run.status, 0) << run.err << run.log;
    std::vector<fs::path> pdfs;
    for (const auto& entry : fs::directory_iterator(demo / "demo-prints")) {
        if (entry.path().extension() == ".pdf") {
            pdfs.push_back(entry.path());
        }
    }
    // SetUp emptied the folder, so the one PDF comes from this run.
    ASSERT_EQ(pdfs.size(), 1u) << run.log;
    // rfind with position 0 looks at the start of the text and nowhere else; a PDF starts with
    // this mark.
    EXPECT_EQ(ReadText(pdfs[0]).rfind("%PDF-", 0), 0u);
    // The dash sends the extracted text to standard output, from where RunProgram collects it.
    const ProgramResult text = RunProgram("/usr/bin/pdftotext", {pdfs[0].string(), "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string story = ReadText(demo / "demo-install" / "texts" / "crossing_en.txt");
    // Cut at the first carriage return or newline, so either kind of line ending works. A whole
    // paragraph would not do, as the PDF may break its lines elsewhere.
    const std::string firstLine = story.substr(0, story.find_first_of("\r\n"));
    // An empty text is found in any string, which would make the check below pass for a blank
    // page.
    ASSERT_FALSE(firstLine.empty());
    EXPECT_NE(text.out.find(firstLine), std::string::npos) << text.out;
}

// Two runs in one test on the same state file: the first must restore and keep a saved state, the
// second must save a changed one.
TEST_F(KovhostTest, TheStateSurvivesARestartAndFollowsTheChannel) {
    WriteText(StateFile(), "kovhost channel state\nbytes 2a000000\n");
    const HostRun first = Run(Backend::Headless, "wait page\nquit\n");
    EXPECT_EQ(first.status, 0) << first.err;
    // The state is given back after the channel opens and before it shows, so what is shown can
    // already depend on it. On the way out the channel is asked again, and its answer is what gets
    // saved.
    EXPECT_TRUE(
        first.InOrder({"host->channel OpenChannel(", "host->channel SetState(2a000000) = 0",
                       "host->channel ShowChannel", "host->channel GetState() = 0, 2a000000"}))
        << first.log;
    EXPECT_EQ(ReadText(StateFile()), "kovhost channel state\nbytes 2a000000\n");

    // An ejection shows the missing-disc page, which puts the channel's state back to 0.
    const HostRun second = Run(Backend::Headless, "wait page\neject\nwait nodvd\nquit\n");
    EXPECT_TRUE(second.Has("host->channel SetState(2a000000) = 0")) << second.log;
    EXPECT_TRUE(second.Has("host->channel GetState() = 0, 00000000")) << second.log;
    EXPECT_EQ(ReadText(StateFile()), "kovhost channel state\nbytes 00000000\n");
}

TEST_F(KovhostTest, ABrokenStateFileIsIgnoredAndReplaced) {
    // One file with a wrong header, one with an odd number of digits, and an empty one. The empty
    // file exists and so counts as broken, unlike a file that is missing.
    const char* broken[] = {"garbage\n", "kovhost channel state\nbytes 2a0\n", ""};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        WriteText(StateFile(), text);
        const HostRun run = Run(Backend::Headless, "wait page\nquit\n");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.Has("host: the state file " + StateFile().string() + " is broken"))
            << run.log;
        // Nothing of a broken file may reach the channel.
        EXPECT_FALSE(run.Has("SetState")) << run.log;
        // The channel starts without a restored state and reports four zero bytes at the end,
        // which replace the broken text with a readable file.
        EXPECT_EQ(ReadText(StateFile()), "kovhost channel state\nbytes 00000000\n");
    }
}

TEST_F(KovhostTest, TheScreenshotOfTheDemoPageIsNotBlank) {
    const fs::path shot = demo / "shot.png";
    std::error_code ignored;
    // A picture from an earlier run would let a failed screenshot pass unnoticed.
    fs::remove(shot, ignored);
    // Here the picture comes from the command-line option, not from a script action. The sleep
    // gives the page time to be drawn after its line is logged.
    const HostRun run = Run(Backend::Gtk, "wait page\nsleep 200\nquit\n",
                            {"--screenshot", shot.string(), "--size", "640x480"});
    EXPECT_EQ(run.status, 0) << run.err << run.log;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(shot.c_str(), nullptr);
    ASSERT_NE(picture, nullptr) << run.log;
    const int width = gdk_pixbuf_get_width(picture);
    const int height = gdk_pixbuf_get_height(picture);
    // At least, not exactly: the window has a header besides the channel area, and that area is
    // what --size is compared with here.
    EXPECT_GE(width, 640);
    EXPECT_GE(height, 480);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    // Rows may be padded, so a pixel is found by the row stride and not by width times channels.
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    std::set<std::uint32_t> colours;
    long pageBlue = 0; // the demo page's background, #0b2a45
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            // Packs red, green and blue into one number to count distinct colours; a fourth
            // channel, if there is one, is left out.
            colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
            // The comparison adds 1 or 0.
            pageBlue += p[0] == 0x0b && p[1] == 0x2a && p[2] == 0x45;
        }
    }
    g_object_unref(picture);
    EXPECT_GT(colours.size(), 50u) << "text, links and the banner are drawn";
    // Half of the 640 by 480 area is 153600 pixels, so the background must cover more than that;
    // text, links and pictures may take the rest.
    EXPECT_GT(pageBlue, 640L * 480 / 2) << "the page fills the channel area";
}

// The statuses fall into two groups: 2 when the command line or the script itself is refused, 1
// when something fails after the run has begun.
TEST_F(KovhostTest, FailuresEndWithAReasonAndAStatus) {
    struct Case {
        const char* what;
        Backend backend;
        std::string script;
        std::vector<std::string> extra;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"a wait that times out",
         Backend::Headless,
         "wait no such line\n",
         {"--wait-timeout", "300"},
         1,
         "no log line with \"no such line\" came within 300 ms"},
        {"a link that is not on the page",
         Backend::Headless,
         "wait page\nfollow Nowhere\n",
         {},
         1,
         "no link of the page has the address or text \"Nowhere\""},
        {"a disc that does not exist",
         Backend::Headless,
         "insert NO_SUCH_DISC\n",
         {},
         1,
         "no disc folder "},
        {"a script that is none",
         Backend::Headless,
         "dance\n",
         {},
         2,
         "1: unknown action \"dance\""},
        {"a screenshot without a display",
         Backend::Headless,
         "quit\n",
         {"--screenshot", "x.png"},
         2,
         "--screenshot needs a display"},
        {"a screenshot action without a display",
         Backend::Headless,
         "screenshot x.png\n",
         {},
         1,
         "screenshots need the GTK backend"},
        {"an unknown option", Backend::Headless, "quit\n", {"--bogus"}, 2, "unknown argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HostRun run = Run(c.backend, c.script, c.extra);
        // Both are checked, since a right status with the wrong reason would mean that the run
        // failed for something else.
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(KovhostTest, WithoutTheControlRegisteredItSaysSoAndFails) {
    // A prefix with nothing registered in it, held until the run and its checks are over.
    const TemporaryFolder empty{MakeTemporaryFolder("kovhost-empty-prefix")};
    // Overrides what SetUp put there; the next test's SetUp sets it back.
    setenv("KOV_PREFIX", empty.path.c_str(), 1);
    const HostRun run = Run(Backend::Headless, "quit\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the control KOVDVD2.Kovdvd2Ctrl.1 is not registered in the prefix " +
                           empty.path.string()),
              std::string::npos)
        << run.err;
    // The message also has to name the command that registers the control.
    EXPECT_NE(run.err.find("kovreg register"), std::string::npos) << run.err;
    // The run ends at the lookup, before a channel could be opened.
    EXPECT_FALSE(run.Has("OpenChannel")) << run.log;
}

TEST_F(KovhostTest, HelpDescribesTheOptions) {
    // Started directly and not through Run, because help needs neither a script nor a log and its
    // text is read from standard output.
    const ProgramResult help = RunProgram(KOVHOST_PATH, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--log", "--script", "--screenshot", "--headless", "--no-browser",
                               "--player-throws", "--state"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

} // namespace
