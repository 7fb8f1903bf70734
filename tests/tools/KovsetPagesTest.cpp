// kovset check --pages on a small disc set: an installation folder with its pages and a disc
// authored at test time with ffmpeg and dvdauthor (two titles: the first with three chapters,
// the second with one), as an author would check a set before burning it.
#include "RunProgram.h"
#include "set/SetTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using settest::PrefixFixture;
using settest::WriteBytes;

// Authors the disc once for all tests; each test copies it.
fs::path AuthoredDisc() {
    // The lambda initialises a static, so ffmpeg and dvdauthor run on the first call and later
    // calls return the stored path. mkdtemp writes the folder's real name over the six X's, which
    // is why it is given the string's own writable buffer.
    static const fs::path disc = [] {
        std::string pattern = (fs::temp_directory_path() / "kovdisc-XXXXXX").string();
        const fs::path root = mkdtemp(pattern.data()) != nullptr ? pattern : "";
        // Three chapter marks, at 0, 1 and 2 seconds, give title 1 its three chapters; title 2
        // names none and so has one. The clip must stay longer than 2 seconds for the last mark to
        // fall inside it.
        WriteBytes(root / "dvd.xml", "<dvdauthor><vmgm/><titleset><titles>"
                                     "<pgc><vob file=\"clip.mpg\" chapters=\"0,0:01,0:02\"/></pgc>"
                                     "<pgc><vob file=\"clip.mpg\"/></pgc>"
                                     "</titles></titleset></dvdauthor>");
        // The XML names clip.mpg without a folder, so the commands first change into the root.
        // Joined by &&, the first one that fails gives the whole line a status other than 0.
        const std::string commands =
            "cd '" + root.string() +
            "' && ffmpeg -v error -f lavfi -i testsrc=size=352x288:rate=25 -t 3 "
            "-target pal-dvd -b:v 300k -an clip.mpg && VIDEO_FORMAT=PAL dvdauthor -o disc -x "
            "dvd.xml >dvdauthor.log 2>&1";
        // A fatal ASSERT returns without a value, which this lambda cannot do because it returns a
        // path. A failure is recorded here, and SetUp then stops at its test for VIDEO_TS.IFO.
        EXPECT_EQ(std::system(commands.c_str()), 0) << "ffmpeg and dvdauthor are needed";
        return root / "disc";
    }();
    return disc;
}

using PageLines = std::vector<std::string>;

// Gives each test its own installation folder, disc copy and page texts. SetUp fills the pages map
// but writes none of it; a test edits the map and calls Check, which writes the files, encodes the
// set and runs the tool.
class KovsetPages : public PrefixFixture {
protected:
    void SetUp() override {
        // Comes first because the lines below take their folder from the base fixture's tmp.
        PrefixFixture::SetUp();
        install = fs::path(tmp->Scratch()) / "Install";
        disc = fs::path(tmp->Scratch()) / "disc";
        // A copy, because tests change the disc: SetUp adds files to it and one test removes
        // disc.id.
        fs::copy(AuthoredDisc(), disc, fs::copy_options::recursive);
        // A fatal failure in SetUp keeps the test body from running, so a disc that was not
        // authored shows up here and not as a list of wrong titles.
        ASSERT_TRUE(fs::exists(disc / "VIDEO_TS" / "VIDEO_TS.IFO"));
        // Supplies what the DISCID and OEM placeholders in entry.htm need; without this file both
        // are reported as staying empty.
        WriteBytes(disc / "disc.id", "[Marrowdeck]\nid=HARBOUR1\n");
        // Drive d is the one Check passes as --cd-path, so kov_cd_path links resolve into this
        // copy.
        ASSERT_TRUE(kov::MapDrive('d', disc.string()));
        // Plain source text; Check encodes it to KOVDVD2.SET. nokov, nodvd and html_0 name the
        // start pages, and {i} expands to the installation folder's DOS path with its closing
        // backslash.
        WriteBytes(install / "KOVDVD2.txt", "[VIDEO]\nname=Test Set\nlabel=TEST\n"
                                            "nokov={i}html\\nokov.htm\nnodvd={i}html\\nodvd.htm\n"
                                            "n=1\nname_0=Test\nlabel_0=TEST_1\n"
                                            "html_0={i}html\\entry.htm\nver_0=1.0\n");
        pages["html/entry.htm"] = {
            "<html><body>",
            "<a href=\"http://kov_installed_pathhtml\\more.htm\">more</a>",
            "<A HREF=page2.htm>two</A>",
            "<a href='http://kov_playvideo?type=0;f=DVDVideo;title=1;chapter=3'>c3</a>",
            "<a href=\"http://kov_playvideo?type=0;f=DVDVideo;title=2;from=0;to=2\">range</a>",
            "<a href=\"http://kov_playvideo?type=1;f={i}video\\clip.mpg\">clip</a>",
            "<a href=\"http://kov_print?f={i}texts\\notes.txt\">print</a>",
            "<a href=\"http://www.example.com/x?kov_inet_channel&amp;DISCID=%s&amp;USERID=%s"
            "&amp;OEM=%s\">web</a>",
            "<a href=\"http://www.example.com/?kov_select_channel=2\">other</a>",
            "<img src=\"../Images/Logo.GIF\" alt=\"logo\">",
            "<script>location.href = \"http://kov_cd_path\\disc.htm\";</script>",
            "</body></html>",
        };
        // The key holds the name as it is on disk, which is also how a problem names the page. The
        // link's #top must be cut off before entry.htm is looked up.
        pages["html/PAGE2.HTM"] = {"<html><body>", "<a href=\"entry.htm#top\">back</a>",
                                   "</body></html>"};
        // Links back to entry.htm and to itself, so the check has to remember the pages it has
        // read, both to come to an end and to report a fault here once.
        pages["html/more.htm"] = {"<html><body>", "<a href=\"entry.htm\">back</a>",
                                  "<a href=\"http://kov_installed_pathhtml\\more.htm\">self</a>",
                                  "</body></html>"};
        pages["html/nokov.htm"] = {"<html><body>",
                                   "<a href=\"http://kov_installed_pathhtml\\more.htm\">m</a>",
                                   "</body></html>"};
        pages["html/nodvd.htm"] = {"<html><body><p>Insert the disc.</p></body></html>"};
        // Neither file holds video. clip.mpg passes by its name, while clip.xyz exists so that a
        // link to it fails for its unknown media type and not for a missing file.
        WriteBytes(install / "Video" / "Clip.MPG", "not really video");
        WriteBytes(install / "Video" / "clip.xyz", "not really video");
        WriteBytes(install / "texts" / "notes.txt", "Notes\n");
        WriteBytes(install / "images" / "logo.gif", "GIF89a");
        WriteBytes(disc / "disc.htm", "<html><body><a href=\"http://kov_cd_path\\disc.htm\">"
                                      "again</a></body></html>\n");
    }

    // Writes the pages and the set file, then checks the set.
    ProgramResult Check() {
        // Writes what the map holds at each call, so a test may edit pages between calls. A page
        // taken out of the map is not deleted from the folder.
        for (const auto& [name, lines] : pages) {
            std::string text;
            for (const std::string& line : lines) {
                text += line + "\n";
            }
            WriteBytes(install / name, text);
        }
        // A failed encode is recorded with the tool's own message, and the check still runs after
        // it.
        const ProgramResult encoded = RunProgram(KOVSET_PATH, {"encode", SourcePath(), SetPath()});
        EXPECT_EQ(encoded.status, 0) << encoded.err;
        return RunProgram(KOVSET_PATH, {"check", SetPath(), "--pages", "--install-path",
                                        install.string(), "--cd-path", "d:"});
    }

    std::string SourcePath() const { return (install / "KOVDVD2.txt").string(); }
    std::string SetPath() const { return (install / "KOVDVD2.SET").string(); }
    // Problems name the page by this Unix path but the link's target by its DOS path, so the
    // expected texts mix both forms.
    std::string PagePath(const std::string& name) const { return (install / name).string(); }

    // The feed that ends the text adds no empty element, so a report of one problem compares equal
    // to a list of one string.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    fs::path install;
    fs::path disc;
    // Keyed by the path below install; the lines are held without their feeds, which Check adds.
    std::map<std::string, PageLines> pages;
};

// The base for the tests that add one fault: if a link in SetUp's pages did not resolve, its
// problem would turn up in their exact comparisons as well.
TEST_F(KovsetPages, ASoundSetHasNoProblems) {
    const ProgramResult result = Check();
    EXPECT_EQ(result.out, SetPath() + ": no problems found\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// One fault of each kind, added as a new line before the end of a page that several pages
// link to ("{I}" in a problem stands for the installation folder's DOS path): each is reported
// once, with its page, line and link.
TEST_F(KovsetPages, EachBrokenLinkIsReportedOnceWithItsPageAndLine) {
    struct Case {
        const char* page;
        std::string link;
        const char* problem;
    };
    // The title and chapter cases sit just outside the authored disc: title 3 of 2, title 0 where
    // counting starts at 1, and chapter 2 of a title that has one.
    const std::vector<Case> cases = {
        {"html/more.htm", "http://kov_installed_pathhtml\\gone.htm",
         "{I}html\\gone.htm does not exist"},
        {"html/more.htm", "Gone2.htm", "{I}html\\Gone2.htm does not exist"},
        {"html/PAGE2.HTM", "http://kov_cd_path\\nothing.htm", "d:\\nothing.htm does not exist"},
        {"html/more.htm", "http://kov_print?f={i}texts\\gone.txt",
         "{I}texts\\gone.txt does not exist"},
        {"html/more.htm", "http://kov_playvideo?type=1;f={i}video\\clip.xyz",
         "{I}video\\clip.xyz: the channel knows no media type by this name"},
        {"html/more.htm", "http://kov_playvideo?type=1;f={i}video\\gone.mpg",
         "{I}video\\gone.mpg does not exist"},
        {"html/more.htm", "http://kov_playvideo?type=0;f=DVDVideo;title=3",
         "title 3: the disc has titles 1 to 2"},
        {"html/more.htm", "http://kov_playvideo?type=0;f=DVDVideo;title=0;chapter=1",
         "title 0: the disc has titles 1 to 2"},
        {"html/more.htm", "http://kov_playvideo?type=0;f=DVDVideo;title=2;chapter=2",
         "chapter 2: title 2 has chapters 1 to 1"},
        {"html/more.htm", "http://kov_playvideo?type=0;f=DVDVideo;titel=1",
         "parameter \"titel=1\" is not one the channel reads (type, f, title, chapter, from, to)"},
        {"html/more.htm", "http://kov_playvideo?type=0;f=DVDVideo;title=1;chapter=two",
         "chapter=two is not a number: the channel reads 0"},
        {"html/more.htm", "http://www.example.com/?kov_inet_channel&amp;DISC_ID=%s",
         "placeholder \"&DISC_ID=%s\" is none the channel fills (&DISCID=%s, &USERID=%s, "
         "&OEM=%s)"},
        {"html/more.htm", "http://kov_playdvd?title=1",
         "no command of the channel: the page's control tries to open it and fails"},
    };
    // Both pages are put back before each case; otherwise the broken link of the case before would
    // stay and add a second problem.
    const PageLines clean = pages["html/more.htm"];
    const PageLines cleanTwo = pages["html/PAGE2.HTM"];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        pages["html/more.htm"] = clean;
        pages["html/PAGE2.HTM"] = cleanTwo;
        PageLines& lines = pages[c.page];
        lines.insert(lines.end() - 1, "<a href=\"" + c.link + "\">broken</a>");
        const std::string line = std::to_string(lines.size() - 1);
        std::string link = c.link;
        // The report shows the link with its character references resolved. One replacement is
        // enough, as no case has more than one &amp;.
        if (const std::size_t amp = link.find("&amp;"); amp != std::string::npos) {
            link.replace(amp, 5, "&");
        }
        const ProgramResult result = Check();
        const std::string installDos = *kov::UnixToDosPath(install.string()) + "\\";
        std::string problem = c.problem;
        if (const std::size_t at = problem.find("{I}"); at != std::string::npos) {
            problem.replace(at, 3, installDos);
        }
        // Compares the whole output, so a second report of the same fault fails too, although
        // entry.htm, nokov.htm and more.htm itself all lead to more.htm.
        EXPECT_EQ(Lines(result.out), std::vector<std::string>{PagePath(c.page) + ":" + line + ": " +
                                                              link + ": " + problem});
        EXPECT_EQ(result.status, 1);
    }
}

} // namespace

namespace {

// Faults outside the pages' links: a missing start page is reported against the set file, and
// disc placeholders against the link whose disc has no identifier.
TEST_F(KovsetPages, MissingStartPagesAndDiscIdentifiersAreReported) {
    fs::remove(disc / "disc.id");
    // Check writes each page in the map, so the page must leave the map as well; removing the file
    // alone would be undone.
    pages.erase("html/nodvd.htm");
    fs::remove(install / "html" / "nodvd.htm");
    const ProgramResult result = Check();
    const std::string installDos = *kov::UnixToDosPath(install.string()) + "\\";
    const std::string web = "http://www.example.com/x?kov_inet_channel&DISCID=%s&USERID=%s&OEM=%s";
    // The order counts: the set file's problem comes before those of the pages. USERID gets no
    // line, since it does not depend on the disc.
    const std::vector<std::string> expected = {
        SetPath() + ": nodvd=" + installDos + "html\\nodvd.htm: " + installDos +
            "html\\nodvd.htm does not exist",
        PagePath("html/entry.htm") + ":8: " + web +
            ": placeholder \"&DISCID=%s\" stays empty: the disc in d: has no disc.id",
        PagePath("html/entry.htm") + ":8: " + web +
            ": placeholder \"&OEM=%s\" stays empty: the disc in d: has no disc.id",
    };
    EXPECT_EQ(Lines(result.out), expected);
    EXPECT_EQ(result.status, 1);
}

// How links are written: attribute names in any case, quoted or not, character references,
// comments (whose links are none).
TEST_F(KovsetPages, LinksAreFoundHoweverTheyAreWritten) {
    struct Case {
        std::string html;
        std::string reported; // the link as reported, or empty for none
    };
    // The cases without a report hold text that looks like a link: inside a comment, inside
    // another attribute's value, and in a script that compares location instead of assigning it.
    // The reference &#46; is a full stop, so that link is reported as gone.htm.
    const std::vector<Case> cases = {
        {"<A HREF=Gone.htm>x</A>", "Gone.htm"},
        {"<a class=\"x\" href = 'gone.htm'>x</a>", "gone.htm"},
        {"<frame SrC=\"gone.htm\">", "gone.htm"},
        {"<a href=\"gone&amp;more.htm\">x</a>", "gone&more.htm"},
        {"<a href=\"gone&#46;htm\">x</a>", "gone.htm"},
        {"<!-- <a href=\"gone.htm\">x</a> -->", ""},
        {"<a title=\"href=gone.htm\">x</a>", ""},
        {"<script>window.location='gone.htm';</script>", "gone.htm"},
        {"<script>if (location == 'gone.htm') {}</script>", ""},
    };
    const PageLines clean = pages["html/nodvd.htm"];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        pages["html/nodvd.htm"] = clean;
        pages["html/nodvd.htm"].push_back(c.html);
        const ProgramResult result = Check();
        std::vector<std::string> expected;
        if (!c.reported.empty()) {
            // The file name ends before a query or fragment; without either, find_first_of gives
            // npos and the whole link is kept. The name is then resolved against the page's own
            // folder, html.
            const std::string name = c.reported.substr(0, c.reported.find_first_of("?#"));
            expected.push_back(PagePath("html/nodvd.htm") + ":2: " + c.reported + ": " +
                               *kov::UnixToDosPath(install.string()) + "\\html\\" + name +
                               " does not exist");
        }
        // With no link found, the clean report's single line is the whole output.
        if (expected.empty()) {
            expected.push_back(SetPath() + ": no problems found");
        }
        EXPECT_EQ(Lines(result.out), expected);
    }
}

} // namespace
