// The authors' tool, run as authors run it.
#include "RunProgram.h"
#include "set/SetTestSupport.h"
#include "winreg.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using settest::PrefixFixture;
using settest::ReadBytes;
using settest::TestSet;
using settest::WriteBytes;

// Runs the built tool on files in the test's set folder and compares its files, output and status
// with the expected ones. Several tests take the expected values from TestSet, the channel's
// reader, so that the tool is held to what the channel sees and not just to itself.
class Kovset : public PrefixFixture {
protected:
    ProgramResult Run(const std::vector<std::string>& args) {
        return RunProgram(KOVSET_PATH, args);
    }

    // encode then decode through the tool; the decoded text.
    std::string RoundTrip(const std::string& plain) {
        // The file names are fixed, so each call overwrites the files of the one before.
        WriteBytes(setFolder / "in.txt", plain);
        const ProgramResult encoded =
            Run({"encode", (setFolder / "in.txt").string(), (setFolder / "out.set").string()});
        EXPECT_EQ(encoded.status, 0) << encoded.err;
        // Any warning fails the round trip, so callers must pass text without carriage returns or
        // NULs, which encode removes with a warning.
        EXPECT_EQ(encoded.err, "");
        const ProgramResult decoded =
            Run({"decode", (setFolder / "out.set").string(), (setFolder / "back.txt").string()});
        EXPECT_EQ(decoded.status, 0) << decoded.err;
        return ReadBytes(setFolder / "back.txt");
    }

    // The keys of the demo source, in order.
    static std::vector<std::string> DemoKeys() {
        // Takes the text before the first "=" of each line, so "a=b=c" gives "a". Section lines,
        // lines without "=" and lines that begin with it are left out; a key that occurs twice is
        // listed twice.
        std::vector<std::string> keys;
        std::istringstream source(ReadBytes(DEMO_SOURCE));
        for (std::string line; std::getline(source, line);) {
            const std::size_t equals = line.find('=');
            if (!line.empty() && line[0] != '[' && equals != std::string::npos && equals > 0) {
                keys.push_back(line.substr(0, equals));
            }
        }
        return keys;
    }
};

TEST_F(Kovset, DecodeOfEncodeGivesTheInputBack) {
    // Every byte but those encode removes (carriage returns and NULs) and the line feed.
    std::string allBytes;
    // Leaves 253 characters, 1 to 255 less the two skipped, which still fits on one line.
    for (int c = 1; c < 256; ++c) {
        if (c != '\n' && c != '\r') {
            allBytes.push_back(static_cast<char>(c));
        }
    }
    // Covers the edges of the format: an empty file, a last line without a feed, blank lines, and
    // the longest lines allowed. A line and its feed may take 260 bytes together, so 259
    // characters pass with a feed and 260 pass only as a last line without one.
    const std::vector<std::string> inputs = {
        "",
        "a=b",
        "a=b\n",
        "\n\n\n",
        "name=x\n[VIDEO]\nlabel=y\n",
        std::string(259, 'x') + "\nk=v\n",
        std::string(260, 'y'),
        allBytes + "\n" + allBytes,
    };
    for (const std::string& input : inputs) {
        // Cut to 40 characters so that the long inputs do not flood a failure message.
        SCOPED_TRACE(input.substr(0, 40));
        EXPECT_EQ(RoundTrip(input), input);
    }
    // The fixed seed gives the same inputs on each run, so a failing round can be repeated.
    // Lengths run from 0 to 259, the most a line with a feed can hold, and a round of 0 lines is
    // an empty file.
    std::mt19937 random(2026);
    for (int round = 0; round < 10; ++round) {
        std::string input;
        const int lines = static_cast<int>(random() % 20);
        for (int l = 0; l < lines; ++l) {
            const int length = static_cast<int>(random() % 260);
            for (int i = 0; i < length; ++i) {
                char c = static_cast<char>(random() % 256);
                // Carriage returns and NULs would be removed by encode and make the comparison
                // fail; a line feed would break the line and change the chosen length.
                input.push_back(c == '\n' || c == '\r' || c == '\0' ? 'z' : c);
            }
            input.push_back('\n');
        }
        EXPECT_EQ(RoundTrip(input), input) << "round " << round;
    }
}

TEST_F(Kovset, EncodedFilesAreScrambledForTheReaders) {
    WriteBytes(setFolder / "in.txt", "name=Demo\nn=1\n");
    ASSERT_EQ(Run({"encode", (setFolder / "in.txt").string(), (setFolder / "KOVDVD2.SET").string()})
                  .status,
              0);
    const std::string bytes = ReadBytes(setFolder / "KOVDVD2.SET");
    // A readable key in the output would mean that the text was written unscrambled.
    EXPECT_EQ(bytes.find("name"), std::string::npos);
    // Reads the file with the channel's class and not with the tool's decode: an error that encode
    // and decode shared would cancel out in a round trip but shows here.
    TestSet set;
    UseSetFile(set, DosPathOf(setFolder / "KOVDVD2.SET"));
    EXPECT_EQ(set.GetChannelName(), "Demo");
    EXPECT_EQ(set.GetNumberEntrees(), 1);
}

TEST_F(Kovset, EncodeRefusesLinesTheReadersCannotReadBack) {
    struct Case {
        std::string input;
        const char* lineText;
    };
    // Each input is over the 260 bytes that a line and its feed may take: 261 characters with and
    // without a feed, and 260 characters plus a feed, which make 261. The line number in the
    // message counts from 1.
    const Case cases[] = {
        {"a=1\nb=2\n" + std::string(261, 'x') + "\n", "line 3:"},
        {"a=1\n" + std::string(261, 'x'), "line 2:"},
        {std::string(260, 'x') + "\n", "line 1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineText);
        // Without this, an output left by an earlier case could be taken for one written by this
        // run.
        fs::remove(setFolder / "out.set");
        WriteBytes(setFolder / "in.txt", c.input);
        const ProgramResult r =
            Run({"encode", (setFolder / "in.txt").string(), (setFolder / "out.set").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.lineText), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(setFolder / "out.set"));
    }
}

TEST_F(Kovset, EncodeRemovesWhatTheReadersWouldMisreadWithAWarning) {
    struct Case {
        const char* what;
        std::string input;
        std::string decoded;
        std::vector<std::string> warnings; // each must appear on stderr
    };
    const Case cases[] = {
        {"carriage returns",
         "a=b\r\nc=d\r\n",
         "a=b\nc=d\n",
         {"warning", "2 carriage return(s), the first on line 1"}},
        // The readers would end the value at the NUL.
        {"NUL bytes",
         std::string("a=b\nk=x\0y\n\0\n", 12),
         "a=b\nk=xy\n\n",
         {"warning", "2 NUL byte(s), the first on line 2"}},
        {"both",
         std::string("\0a=b\r\n", 6),
         "a=b\n",
         {"1 carriage return(s), the first on line 1", "1 NUL byte(s), the first on line 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(setFolder / "in.txt", c.input);
        const ProgramResult r =
            Run({"encode", (setFolder / "in.txt").string(), (setFolder / "out.set").string()});
        // Removing bytes is a warning and not a failure, so the output is still written and
        // decoded below.
        EXPECT_EQ(r.status, 0);
        for (const std::string& warning : c.warnings) {
            EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
        }
        ASSERT_EQ(
            Run({"decode", (setFolder / "out.set").string(), (setFolder / "back.txt").string()})
                .status,
            0);
        EXPECT_EQ(ReadBytes(setFolder / "back.txt"), c.decoded);
    }
}

// A plain text of some 20 KB, far past the file-size limit the tests set.
std::string LongPlainText() {
    // Lines are 207 or 208 bytes with their feeds, 20790 bytes in all: short enough for encode to
    // accept and about five times the 4096-byte limit used below.
    std::string plain;
    for (int i = 0; i < 100; ++i) {
        plain += "key_" + std::to_string(i) + "=" + std::string(200, 'v') + "\n";
    }
    return plain;
}

// The names in a folder that are not `except`.
std::vector<std::string> OtherNames(const fs::path& folder,
                                    const std::vector<std::string>& except) {
    // Shows temporary files that a run left behind. The iterator gives names in no set order and
    // does not enter subfolders; the callers compare with an empty list, so order does not matter
    // to them.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(except.begin(), except.end(), name) == except.end()) {
            names.push_back(name);
        }
    }
    return names;
}

TEST_F(Kovset, ACommandMayWriteOverItsOwnInput) {
    const std::string plain = LongPlainText();
    const fs::path file = setFolder / "x";
    WriteBytes(file, plain);
    // Input and output are the same file, so the tool must have read the input before the new
    // content takes its place.
    ASSERT_EQ(Run({"encode", file.string(), file.string()}).status, 0);
    // EXPECT_TRUE on the comparison, because EXPECT_EQ would print some 20 KB of scrambled bytes
    // on failure.
    EXPECT_TRUE(ReadBytes(file) == settest::ScrambleAsIs(plain));
    const ProgramResult r = Run({"decode", file.string(), file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadBytes(file) == plain);
    EXPECT_EQ(OtherNames(setFolder, {"x"}), std::vector<std::string>{});
}

TEST_F(Kovset, AFailedWriteLeavesTheOldOutputAsItWas) {
    // A file-size limit fails the write part way, as a full disk does.
    const std::string plain = LongPlainText();
    const std::string scrambled = settest::ScrambleAsIs(plain);
    const std::string oldOutput = settest::ScrambleAsIs("name=old\n");
    struct Case {
        const char* command;
        std::string input;
        bool outputIsInput;
    };
    // The last case decodes a file onto itself, where a write that broke off part way would
    // destroy the input as well.
    const Case cases[] = {
        {"encode", plain, false},
        {"decode", scrambled, false},
        {"decode", scrambled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.outputIsInput ? " onto its input" : ""));
        const fs::path in = setFolder / "in";
        const fs::path out = c.outputIsInput ? in : setFolder / "out";
        // The order matters when both names are the same file: the input is written last and
        // replaces the old output, so "before" then holds the input, which must survive the
        // failure.
        WriteBytes(out, oldOutput);
        WriteBytes(in, c.input);
        const std::string before = ReadBytes(out);
        // The limit goes to the tool's run alone; the test has already written its own 20 KB input
        // without it.
        const ProgramResult r =
            RunProgram(KOVSET_PATH, {c.command, in.string(), out.string()}, {.fileSize = 4096});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write " + out.string()), std::string::npos) << r.err;
        const std::string after = ReadBytes(out);
        EXPECT_TRUE(after == before)
            << "the old output was replaced by " << after.size() << " bytes";
        // A failed run must also clear away its partly written temporary file.
        EXPECT_EQ(OtherNames(setFolder, {"in", "out"}), std::vector<std::string>{});
    }
}

TEST_F(Kovset, TheOutputKeepsItsModeAndItsLink) {
    WriteBytes(setFolder / "in.txt", "name=new\n");
    const std::string expected = settest::ScrambleAsIs("name=new\n");
    const fs::path out = setFolder / "out.set";

    WriteBytes(out, "old");
    // Mode 0600 differs from what a new file gets under a common umask such as 022, so an output
    // swapped for a newly created file shows up unless its mode was carried over.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Run({"encode", (setFolder / "in.txt").string(), out.string()}).status, 0);
    EXPECT_EQ(ReadBytes(out), expected);
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Written through the link, the link kept; the temporary file lies beside the target.
    fs::remove(out);
    WriteBytes(setFolder / "elsewhere" / "target.set", "old");
    // The link's target is relative and counts from the folder the link is in, not from the tool's
    // working folder, so the tool has to resolve it that way.
    fs::create_symlink("elsewhere/target.set", out);
    ASSERT_EQ(Run({"encode", (setFolder / "in.txt").string(), out.string()}).status, 0);
    // Renaming a new file onto the link's own name would leave a regular file here and the target
    // still holding "old".
    EXPECT_TRUE(fs::is_symlink(out));
    EXPECT_EQ(fs::read_symlink(out), "elsewhere/target.set");
    EXPECT_EQ(ReadBytes(setFolder / "elsewhere" / "target.set"), expected);
    EXPECT_EQ(OtherNames(setFolder / "elsewhere", {"target.set"}), std::vector<std::string>{});

    // A new file gets the usual mode.
    const mode_t mask = umask(022);
    umask(mask);
    // Removes the link and not its target, so the next run creates its output from nothing.
    fs::remove(out);
    ASSERT_EQ(Run({"encode", (setFolder / "in.txt").string(), out.string()}).status, 0);
    EXPECT_EQ(static_cast<mode_t>(fs::status(out).permissions() & fs::perms::all), 0666 & ~mask);
}

TEST_F(Kovset, AnOutputThatIsADeviceIsWrittenWhereItIs) {
    WriteBytes(setFolder / "in.set", settest::ScrambleAsIs("name=x\n"));
    // Putting a temporary file in the output's place, as for a regular file, would replace the
    // device node; a device has to be opened and written directly.
    const ProgramResult toNull = Run({"decode", (setFolder / "in.set").string(), "/dev/null"});
    EXPECT_EQ(toNull.status, 0) << toNull.err;
    // On Linux each write to /dev/full fails as if the disk were full, which tests the error path
    // without a size limit.
    const ProgramResult toFull = Run({"decode", (setFolder / "in.set").string(), "/dev/full"});
    EXPECT_EQ(toFull.status, 1);
    EXPECT_NE(toFull.err.find("cannot write /dev/full"), std::string::npos) << toFull.err;
    // After a failed write as after a successful one, the path must still be a device and not a
    // regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(Kovset, AFolderOrAPipeIsNoSetFile) {
    const fs::path folder = setFolder / "adir";
    const fs::path pipe = setFolder / "apipe";
    fs::create_directories(folder);
    // Nothing writes to this pipe, so an ordinary open for reading would block and hang the test;
    // the tool has to look at the file's type first.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const fs::path existing = setFolder / "existing.set";
    const std::string kept = settest::ScrambleAsIs("name=kept\n");
    WriteBytes(setFolder / "in.txt", "name=x\n");
    struct Case {
        std::vector<std::string> args;
        std::string errText;
    };
    // The cases put a folder or the pipe in the input's place for the commands that read, and the
    // last one puts a folder in the output's place. The paths turn into strings by themselves when
    // they are put into args.
    const Case cases[] = {
        {{"encode", folder, existing}, "cannot read " + folder.string() + ": a folder"},
        {{"decode", folder, existing}, "cannot read " + folder.string() + ": a folder"},
        {{"encode", pipe, existing}, "cannot read " + pipe.string() + ": not a regular file"},
        {{"list", folder}, "cannot read " + folder.string() + ": a folder"},
        {{"get", folder, "name"}, "cannot read " + folder.string() + ": a folder"},
        {{"check", folder}, "cannot read " + folder.string() + ": a folder"},
        {{"check", pipe}, "cannot read " + pipe.string() + ": not a regular file"},
        {{"encode", setFolder / "in.txt", folder},
         "cannot write " + folder.string() + ": a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        // Written afresh for each case, so the comparison below shows whether this run touched an
        // output it should have left alone.
        WriteBytes(existing, kept);
        const ProgramResult r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.errText), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadBytes(existing), kept);
        // Matters most for the last case, where the folder is the output and must not be replaced
        // by a file.
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

TEST_F(Kovset, GetAgreesWithTheSetOnEveryKeyOfTheDemo) {
    // The channel's way: the set file beside the module, the paths from the registry.
    const std::string installPath = "C:\\Program Files\\Harbour\\";
    const std::string cdPath = "f:";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] :
         {std::pair{"Installed Path", installPath}, std::pair{"CD Path", cdPath}}) {
        // The length of a REG_SZ value includes its terminating NUL, hence the added 1.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    }
    RegCloseKey(key);
    // The reader gets a copy at the place where the channel looks, while the tool below reads
    // DEMO_SET itself; the bytes are the same.
    WriteBytes(setFolder / "KOVDVD2.SET", ReadBytes(DEMO_SET));
    TestSet set;
    set.SetPathName(setFolderName + "\\KOVDVD2.SET");
    // Fatal, because if the registry values did not reach the reader, each key with a path in it
    // would differ below and hide the cause.
    ASSERT_EQ(set.GetInstallPath(), installPath);

    std::vector<std::string> keys = DemoKeys();
    // Guards against a source that could not be read or parsed: with no keys the loop would
    // compare next to nothing and still pass.
    ASSERT_GT(keys.size(), 10u);
    // A key the set lacks is no error for get: it ends with status 0 and prints what the reader
    // returns for such a key.
    keys.push_back("no_such_key");
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const ProgramResult r =
            Run({"get", DEMO_SET, key, "--install-path", installPath, "--cd-path", cdPath});
        EXPECT_EQ(r.status, 0) << r.err;
        // The tool adds one line feed after the value and nothing else.
        EXPECT_EQ(r.out, set.GetEntryFromFile(key) + "\n");
    }
}

TEST_F(Kovset, ListShowsTheRecordsTheChannelSees) {
    const ProgramResult r = Run({"list", DEMO_SET, "--install-path", "C:\\H\\"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream table(r.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(table, line);) {
        rows.push_back(line);
    }
    TestSet set;
    // Gets the same installation path as the tool, so {i} expands to the same text on both sides.
    UseSetFile(set, DosPathOf(DEMO_SET), "C:\\H\\", "d:");
    CPtrArray records;
    set.GetAllThumbnails(&records, 0);
    // One row per record after the heading row. Fatal, since the loop below indexes rows by
    // record.
    ASSERT_EQ(rows.size(), records.size() + 1);
    EXPECT_EQ(rows[0].find("number"), 0u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The array holds plain pointers that the caller must delete; the unique_ptr does so at
        // the end of each pass.
        std::unique_ptr<CThumbNail> t(static_cast<CThumbNail*>(records[i]));
        // Looks for each field anywhere in the row, so column widths may change. An empty field is
        // found in any row and tests nothing.
        for (const std::string& field : {t->name, t->label, t->html, t->banner, t->ver}) {
            EXPECT_NE(rows[i + 1].find(field), std::string::npos) << rows[i + 1];
        }
        // The entry's number starts the row, at position 0, counted from 0 like the keys in the
        // set.
        EXPECT_EQ(rows[i + 1].find(std::to_string(i)), 0u);
    }
}

TEST_F(Kovset, ListShowsOnlyWhatTheSinglePassAppends) {
    // Entry 1 ends at its empty ver_1 line; entry 2 never ends, so it is dropped.
    WriteBytes(setFolder / "p.set",
               settest::ScrambleAsIs("n=3\nname_0=Alpha\nver_0=1\nname_1=Beta\nver_1=\n"
                                     "ver_1=late\nname_2=Gamma\n"));
    const ProgramResult r = Run({"list", (setFolder / "p.set").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream table(r.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(table, line);) {
        rows.push_back(line);
    }
    // The heading, Alpha and Beta: n=3 promises three entries, but the pass appends an entry when
    // it meets its ver_ line, and there is no ver_2. Fatal because rows 1 and 2 are read next.
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[1].find("0"), 0u);
    EXPECT_NE(rows[1].find("Alpha"), std::string::npos);
    EXPECT_EQ(rows[2].find("1"), 0u);
    EXPECT_NE(rows[2].find("Beta"), std::string::npos);
    EXPECT_EQ(rows[2].find("late"), std::string::npos) << "the empty ver_1 ended the entry";
    EXPECT_EQ(r.out.find("Gamma"), std::string::npos);
}

TEST_F(Kovset, CheckFindsWhatTheReadersSwallow) {
    struct Case {
        const char* what;
        std::string plain;
        std::vector<std::string> expected; // each must appear in the report
    };
    const std::string entry0 = "name_0=A\nlabel_0=L\nver_0=1\n";
    // Two of the numbers worked out: "x=" and 300 characters make the 302 of the first case, and
    // {i} expands to the 80 characters passed below, which with 200 more make 280, over the limit
    // of 259. Where an entry has no ver_ line, the thumbnails' single pass reads to the end
    // looking for it, so a sound entry after it is dropped too, and both losses are expected.
    const Case cases[] = {
        {"a line over 260",
         "n=1\n" + entry0 + "x=" + std::string(300, 'v') + "\n",
         {":5: 302 characters"}},
        {"a carriage return", "n=1\nname_0=A\r\nver_0=1\n", {":2: carriage return"}},
        {"lines without a key",
         "n=1\njunk\n=v\n[s]=x\n" + entry0,
         {":2: no \"=\"", ":3: line begins with \"=\"", ":4: section line"}},
        {"n missing", entry0, {"no key \"n\""}},
        {"n after the first ver_", entry0 + "n=1\n", {":4: \"n\" stands after the first ver_"}},
        {"n disagrees", "n=3\n" + entry0, {"n=3 disagrees with the entries found (0)"}},
        {"n not a number", "n=many\n" + entry0, {"\"n\" is not a number"}},
        {"an entry without ver_",
         "n=3\n" + entry0 + "name_1=B\nname_2=C\nver_2=1\n",
         {"entry 1 has no ver_1 line",
          "the thumbnails drop entry 1: without a ver_1 line its search reads to the end",
          "the thumbnails drop entry 2: the search for entry 1 consumed the rest"}},
        {"keys off by blanks or case",
         "n=1\nName_0=A\nlabel_0 =L\nver_0=1\n",
         {":2: key \"Name_0\" differs from \"name_0\"", ":3: key \"label_0 \" differs"}},
        {"value over 259 after expansion",
         "n=1\n" + entry0 + "logo_0={i}" + std::string(200, 'x') + "\n",
         {":5: value of \"logo_0\" is 280 characters after expansion"}},
        {"a field outside its entry",
         "n=2\nname_1=early\n" + entry0 + "name_1=B\nver_1=1\n",
         {":2: \"name_1\" stands outside the lines of entry 1"}},
        {"ver_ before the end of the entry before",
         "n=2\nver_1=1\n" + entry0,
         {"the thumbnails drop entry 1: its ver_1 line (line 2) stands before"}},
        {"entries beyond the count",
         "n=1\n" + entry0 + "name_1=B\nver_1=1\n",
         {"n=1 disagrees with the entries found (0, 1)",
          "the thumbnails drop entry 1: the pass ends after entry 0 because the entry count it "
          "read is 1"}},
        {"duplicate key",
         "n=1\n" + entry0 + "name_0=again\n",
         {":5: key \"name_0\" already on line 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(setFolder / "c.set", settest::ScrambleAsIs(c.plain));
        // The 80 characters are the installation path behind the 280 in the case of the expanded
        // value; a change of length here changes that number.
        const ProgramResult r =
            Run({"check", (setFolder / "c.set").string(), "--install-path", std::string(80, 'p')});
        EXPECT_EQ(r.status, 1);
        // Looks for each text by itself, because one fault can bring further lines with it; a case
        // does not fail over reports it does not list.
        for (const std::string& text : c.expected) {
            EXPECT_NE(r.out.find(text), std::string::npos) << text << "\nin:\n" << r.out;
        }
    }
}

TEST_F(Kovset, TheDemoSetIsClean) {
    // The path is given because the check measures values after expansion, so the result depends
    // on its length.
    const ProgramResult r = Run({"check", DEMO_SET, "--install-path", "C:\\Program Files\\H\\"});
    EXPECT_EQ(r.status, 0) << r.out;
    // The exact text, so any problem found in the demo set fails the test and is shown in the
    // message.
    EXPECT_EQ(r.out, std::string(DEMO_SET) + ": no problems found\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Kovset, CommandLineErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* errText;
    };
    // Status 2 stands for a faulty command line and 1 for a command that was understood but could
    // not read its file. In the "--bogus" case the unknown option is reported, not the file "a".
    const Case cases[] = {
        {{}, 2, "no command"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"encode", "only-one"}, 2, "takes 2"},
        {{"get", "a", "b", "--install-path"}, 2, "needs a value"},
        {{"list", "a", "--bogus"}, 2, "unknown option"},
        {{"decode", "/nonexistent/in", "/tmp/x"}, 1, "cannot read /nonexistent/in"},
        {{"get", "/nonexistent/set", "k"}, 1, "cannot read"},
        {{"check", "/nonexistent/set"}, 1, "cannot read"},
    };
    for (const Case& c : cases) {
        const ProgramResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.errText;
        EXPECT_NE(r.err.find(c.errText), std::string::npos) << r.err;
        // Errors go to stderr alone, so a script that captures the output of get or list does not
        // take a message for data.
        EXPECT_EQ(r.out, "");
    }
    // Help that was asked for is a result and not an error: it goes to standard output with status
    // 0, unlike the run without a command above.
    const ProgramResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: kovset"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

} // namespace
