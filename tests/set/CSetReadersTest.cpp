// The readers of the set file and of plain files, on real files.
#include "SetTestSupport.h"

#include "direct.h"
#include "support/SpecialFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using settest::PrefixFixture;
using settest::TestSet;

// Runs the readers on files written to disk and compares results, buffers and counts with tables
// or traced examples. Set files are written scrambled and looked up by key from their start, so
// the first match wins. Plain files are read from an open stream or by name, and there each search
// goes on from where the last one stopped. Leading macros are expanded in set file strings but not
// in plain values, which is why the two groups have fixtures of their own.
class SetReaders : public PrefixFixture {};

// One lookup: the file's text before scrambling, the call's arguments, and what the buffer and the
// return value must be. The content is a std::string so that it can hold a NUL.
struct ProfileCase {
    const char* what;
    std::string content;
    const char* key;
    const char* defaultValue;
    DWORD size;
    std::string expected;
    DWORD result;
};

const std::string k260(260, 'v');

TEST_F(SetReaders, GetProfileStringAFindsValuesAsTheDialectSays) {
    // Sizes count the NUL, so 12 characters into 10 store 9 and return 9. "name = x" has the key
    // "name " and the value " x", as blanks are not trimmed. In the 260 case "k=" and 258 v fill
    // the line exactly, so the value has 258 characters.
    const ProfileCase cases[] = {
        {"first of two equal keys, sections ignored", "[A]\nname=first\n[B]\nname=second\n", "name",
         "", 260, "first", 5},
        {"blank before = belongs to the key", "name = x\n", "name", "d", 260, "d", 0},
        {"the key with its blank", "name = x\n", "name ", "", 260, " x", 2},
        {"section line with = skipped", "[x]=y\n", "[x]", "d", 260, "d", 0},
        {"leading blank makes it a key", " [x]=y\n", " [x]", "", 260, "y", 1},
        {"further = belong to the value", "k=a=b=c\n", "k", "", 260, "a=b=c", 5},
        {"no comment syntax", ";name=x\nname=y\n", ";name", "", 260, "x", 1},
        {"line starting with = skipped", "=k=v\nk=w\n", "k", "", 260, "w", 1},
        {"keys with case", "Name=A\nname=b\n", "name", "", 260, "b", 1},
        {"12 characters into 10", "k=abcdefghijkl\n", "k", "", 10, "abcdefghi", 9},
        {"9 characters into 10", "k=abcdefghi\n", "k", "", 10, "abcdefghi", 9},
        {"3 characters into 10", "k=abc\n", "k", "", 10, "abc", 3},
        {"missing key gives the default", "k=v\n", "other", "abc", 260, "abc", 0},
        {"default cut to the buffer", "k=v\n", "other", "abcdef", 4, "abc", 0},
        {"empty value", "k=\nk=late\n", "k", "d", 260, "", 0},
        {"last line without line feed", "a=1\nk=last", "k", "", 260, "last", 4},
        {"carriage return stays in the value", "k=v\r\n", "k", "", 260, "v\r", 2},
        {"empty lines and lines without = skipped", "\n\njunk\nk=v\n", "k", "", 260, "v", 1},
        {"260th character ends the value", "k=" + k260.substr(2) + "\n", "k", "", 260,
         k260.substr(2, 258), 258},
        {"a NUL ends the line's text", std::string("k=ab\0cd\n", 8), "k", "", 260, "ab", 2},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestSet set;
        const std::string file = WriteSetFile(c.content);
        char buffer[300];
        // The marker shows which bytes the call wrote. The buffer is larger than the largest size
        // in the table, so the byte behind the stated size exists and can be checked.
        std::memset(buffer, '#', sizeof(buffer));
        const DWORD result =
            set.GetProfileStringA("VIDEO", c.key, c.defaultValue, buffer, c.size, file.c_str());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::string(buffer), c.expected);
        // This holds for short values too: after "abc" into 10 bytes, the tenth byte must be NUL
        // and no longer the marker.
        EXPECT_EQ(buffer[c.size - 1], '\0');
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    }
}

TEST_F(SetReaders, ALineOver260IsCutAndItsRestReadWithTheKeyRestarted) {
    // Written as the readers read it: 260 characters, then the rest as a line of its own.
    const std::string bytes = CSetFileCodec::ScrambleLine("x=" + k260.substr(2), false) +
                              CSetFileCodec::ScrambleLine("k=tail", true);
    settest::WriteBytes(setFolder / "long.set", bytes);
    TestSet set;
    UseSetFile(set, DosPathOf(setFolder / "long.set"));
    EXPECT_EQ(set.GetEntryFromFile("k"), "tail");
    EXPECT_EQ(set.GetEntryFromFile("x"), k260.substr(2));
}

TEST_F(SetReaders, ASetFileNamedWithoutADriveLiesInTheCurrentDirectory) {
    settest::WriteBytes(prefix / "drive_c" / "data" / "rel.set", settest::ScrambleAsIs("k=v\n"));
    // The three names depend on the current directory: the first on the folder, the second on the
    // drive, the third on the folder current on drive C. The change must therefore come before the
    // lookups.
    ASSERT_EQ(_chdir("C:\\data"), 0);
    for (const char* name : {"rel.set", "\\data\\rel.set", "C:rel.set"}) {
        SCOPED_TRACE(name);
        TestSet set;
        char buffer[16];
        EXPECT_EQ(set.GetProfileStringA("VIDEO", "k", "", buffer, sizeof(buffer), name), 1u);
        EXPECT_STREQ(buffer, "v");
        // The value is "v", so the default comes back although the key is there.
        EXPECT_EQ(set.GetInt("VIDEO", "k", 7, name), 7u) << "found, but no number";
    }
}

struct MacroCase {
    const char* value;
    const char* installPath;
    const char* cdPath;
    const char* expected;
};

// Macros are matched with their case and in full, so "{I}x" and "{c}x" stay as they are. Text that
// was put in is not scanned again: "{i}{cd}" keeps its "{cd}".
TEST_F(SetReaders, GetEntryFromFileExpandsOnlyALeadingMacro) {
    const MacroCase cases[] = {
        {"{i}movie.mpg", "C:\\Inst\\", "e:", "C:\\Inst\\movie.mpg"},
        {"x{i}", "C:\\Inst\\", "e:", "x{i}"},
        {"{cd}{i}", "C:\\Inst\\", "e:", "e:{i}"},
        {"{cd}\\VIDEO_TS", "C:\\Inst\\", "e:", "e:\\VIDEO_TS"},
        {"{i}{cd}", "C:\\I\\", "e:", "C:\\I\\{cd}"},
        {"{I}x", "C:\\I\\", "e:", "{I}x"},
        {"{c}x", "C:\\I\\", "e:", "{c}x"},
    };
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.value);
        TestSet set;
        UseSetFile(set, WriteSetFile(std::string("k=") + c.value + "\n"), c.installPath, c.cdPath);
        EXPECT_EQ(set.GetEntryFromFile("k"), c.expected);
    }
}

TEST_F(SetReaders, GetEntryFromFileCutsAt259AfterExpansion) {
    TestSet set;
    const std::string installPath(200, 'p');
    // The line itself has 105 characters and is not cut. Expanded, the value has 200 + 100 = 300,
    // of which 259 stay: all the p and 59 v.
    UseSetFile(set, WriteSetFile("k={i}" + std::string(100, 'v') + "\n"), installPath);
    const std::string value = set.GetEntryFromFile("k");
    EXPECT_EQ(value.size(), 259u);
    EXPECT_EQ(value, (installPath + std::string(100, 'v')).substr(0, 259));
}

TEST_F(SetReaders, MissingOrUnreadableSetFileGivesDefaults) {
    const std::string missing = DosPathOf(setFolder / "absent.set");
    settest::fs::create_directories(setFolder / "folder.set");
    const std::string folder = DosPathOf(setFolder / "folder.set");
    // An absent file, a folder and a drive with no mapping must look the same to the caller: the
    // default text with a length of 0, and the default number.
    for (const std::string& file : {missing, folder, std::string("Q:\\unmapped.set")}) {
        SCOPED_TRACE(file);
        TestSet set;
        char buffer[16];
        EXPECT_EQ(set.GetProfileStringA("VIDEO", "k", "dflt", buffer, sizeof(buffer), file.c_str()),
                  0u);
        EXPECT_STREQ(buffer, "dflt");
        EXPECT_EQ(set.GetInt("VIDEO", "k", 77, file.c_str()), 77u);
        UseSetFile(set, file);
        EXPECT_EQ(set.GetEntryFromFile("k"), "");
    }
}

// Leading blanks and a sign are accepted, and reading stops at the first character that is no
// digit, so "3.9" gives 3. "- 5" has a blank after its sign and counts as no number. 4294967297 is
// 2 to the 32nd plus 1 and comes out as 1.
TEST_F(SetReaders, GetIntReadsAsPercentD) {
    struct IntCase {
        const char* value;
        DWORD expected;
    };
    const IntCase cases[] = {
        {"12abc", 12},      {"abc", 55},  {"-1", 0xFFFFFFFFu},
        {"  +7", 7},        {"\t-0", 0},  {"- 5", 55},
        {"", 55},           {"3.9", 3},   {"2147483647", 2147483647u},
        {"4294967297", 1u}, {"{i}5", 55},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.value);
        TestSet set;
        // The install path is "9" so that an expansion would show: "{i}5" would then read as 95.
        // The expected 55 means that the value is read unexpanded.
        UseSetFile(set, WriteSetFile(std::string("k=") + c.value + "\n"), "9");
        EXPECT_EQ(set.GetInt("VIDEO", "k", 55, set.m_strSetFile.c_str()), c.expected);
        EXPECT_EQ(set.GetInt("VIDEO", "missing", 55, set.m_strSetFile.c_str()), 55u);
    }
}

// Files here are written as plain text, with no scrambling.
class PlainFiles : public PrefixFixture {
protected:
    // The stream is the caller's to close. The call can give null, so the tests check it before
    // use.
    FILE* OpenPlain(const std::string& content, const char* mode = "rt") {
        const auto path = setFolder / "plain.ini";
        settest::WriteBytes(path, content);
        return kov::OpenDosFile(DosPathOf(path).c_str(), mode);
    }
};

TEST_F(PlainFiles, GetIniValueGoesOnFromTheStreamPosition) {
    TestSet set;
    FILE* f = OpenPlain("[s]\nmfgid=first\r\nother=1\nmfgid={i}second\n");
    ASSERT_NE(f, nullptr);
    std::string value = "untouched";
    EXPECT_EQ(set.GetIniValue(f, "mfgid", value), 1);
    EXPECT_EQ(value, "first") << "text mode drops the carriage return";
    // The search goes on behind the first match, so the same key now gives the later line.
    EXPECT_EQ(set.GetIniValue(f, "mfgid", value), 1);
    EXPECT_EQ(value, "{i}second") << "plain values are never expanded";
    // Set again, to show that a failed search leaves the caller's string alone. The line with
    // other lies before the second mfgid, so it has already been passed.
    value = "untouched";
    EXPECT_EQ(set.GetIniValue(f, "other", value), 0) << "no going back to the start";
    EXPECT_EQ(value, "untouched");
    std::fclose(f);
    EXPECT_EQ(set.GetIniValue(nullptr, "mfgid", value), 0);
}

TEST_F(PlainFiles, PlainLinesEndAt255Characters) {
    TestSet set;
    // "x=" and 253 a make 255 characters. The rest is read as the next line, so "key=tail" is
    // found although no line feed stands before it.
    FILE* f = OpenPlain("x=" + std::string(253, 'a') + "key=tail\n");
    ASSERT_NE(f, nullptr);
    std::string value;
    EXPECT_EQ(set.GetIniValue(f, "key", value), 1);
    EXPECT_EQ(value, "tail");
    std::fclose(f);
}

TEST_F(PlainFiles, CollectionsAreReadInSequence) {
    TestSet set;
    const auto path = setFolder / "coll.ini";
    // Each record is read by searching for name, then label, then cd_path. After name=B there is
    // no label, so that search runs to the end of the file, and nothing is left for cd_path.
    settest::WriteBytes(path, "name=A\nlabel=L1\ncd_path=P1\nname=B\ncd_path=P2\n");
    Collection_t* list = set.GetIniCollections(DosPathOf(path));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(set.m_nCollections, 2);
    EXPECT_STREQ(list[0].name, "A");
    EXPECT_STREQ(list[0].label, "L1");
    EXPECT_STREQ(list[0].cd_path, "P1");
    EXPECT_STREQ(list[0].extra, "");
    EXPECT_STREQ(list[1].name, "B");
    EXPECT_STREQ(list[1].label, "") << "the label search consumed cd_path=P2";
    EXPECT_STREQ(list[1].cd_path, "");
    EXPECT_EQ(set.GetCollectionPtr(list, "B"), &list[1]);
    EXPECT_EQ(set.GetCollectionPtr(list, "a"), nullptr);
    EXPECT_EQ(set.GetCollectionPtr(list, "A "), nullptr);
    // The lookup goes by this count and not by the block, so B is no longer found although its
    // record is still there.
    set.m_nCollections = 1;
    EXPECT_EQ(set.GetCollectionPtr(list, "B"), nullptr) << "only as many records as counted";
    // The list is one block that the caller owns and must give back with free, not delete.
    std::free(list);
}

TEST_F(PlainFiles, CollectionsKeepToTheirBlockAndFields) {
    TestSet set;
    std::string content;
    // More records than the block has room for, and every field longer than its place.
    for (int i = 0; i < 35; ++i) {
        content += "name=" + std::string(45, static_cast<char>('a' + i % 26)) + std::to_string(i) +
                   "\nlabel=" + std::string(20, 'L') + "\ncd_path=" + std::string(100, 'P') + "\n";
    }
    const auto path = setFolder / "many.ini";
    settest::WriteBytes(path, content);
    Collection_t* list = set.GetIniCollections(DosPathOf(path));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(set.m_nCollections, COLLECTION_BLOCK_RECORDS);
    // With their NULs these texts take 40, 12 and 80 bytes, which shows that each field is cut and
    // still ended.
    EXPECT_EQ(std::strlen(list[0].name), 39u);
    EXPECT_EQ(std::strlen(list[0].label), 11u);
    EXPECT_EQ(std::strlen(list[0].cd_path), 79u);
    // The stored name lost its end, so the full name of 46 characters equals no record, while its
    // first 39 characters do.
    EXPECT_EQ(set.GetCollectionPtr(list, std::string(45, 'a') + "0"), nullptr)
        << "a name longer than 39 characters is never found";
    EXPECT_EQ(set.GetCollectionPtr(list, std::string(39, 'a')), &list[0]);
    std::free(list);

    settest::WriteBytes(path, "name={i}only\nlabel={cd}L\ncd_path={cd}\\x\n");
    // Both paths are set, so that an expansion would change the texts compared below.
    set.m_strInstallPath = "C:\\Inst\\";
    set.m_strCDPath = "e:";
    list = set.GetIniCollections(DosPathOf(path));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(set.m_nCollections, 1) << "each list is counted afresh";
    EXPECT_STREQ(list[0].name, "{i}only") << "collection values are never expanded";
    EXPECT_STREQ(list[0].label, "{cd}L");
    EXPECT_STREQ(list[0].cd_path, "{cd}\\x");
    std::free(list);
}

TEST_F(PlainFiles, ACollectionFileThatCannotBeOpenedLeavesTheCount) {
    std::filesystem::create_directories(setFolder / "folder.ini");
    // Opening a pipe without a writer can block, and reading the link to /dev/zero would not end.
    // These cases need the guard, which stands before the loop.
    kovtest::MakeFifo((setFolder / "fifo.ini").string());
    kovtest::MakeLink("/dev/zero", (setFolder / "zero.ini").string());
    const kovtest::HangGuard guard;
    for (const char* name : {"none.ini", "folder.ini", "fifo.ini", "zero.ini"}) {
        SCOPED_TRACE(name);
        TestSet set;
        // Any count other than 0 will do: it shows that a failed call neither clears nor changes
        // what an earlier list left behind.
        set.m_nCollections = 4;
        EXPECT_EQ(set.GetIniCollections(DosPathOf(setFolder / name)), nullptr);
        EXPECT_EQ(set.m_nCollections, 4);
    }
    TestSet set;
    EXPECT_EQ(set.GetCollectionPtr(nullptr, "x"), nullptr);
}

TEST_F(PlainFiles, ACollectionFileNamedWithoutADriveLiesInTheCurrentDirectory) {
    settest::WriteBytes(prefix / "drive_c" / "data" / "coll.ini", "name=A\nlabel=L\ncd_path=P\n");
    // As with set files, the names are resolved against the current directory, so this must
    // succeed before any list is read.
    ASSERT_EQ(_chdir("C:\\data"), 0);
    for (const char* name : {"coll.ini", "\\data\\coll.ini", "C:coll.ini"}) {
        SCOPED_TRACE(name);
        TestSet set;
        Collection_t* list = set.GetIniCollections(name);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(set.m_nCollections, 1);
        EXPECT_STREQ(list[0].name, "A");
        EXPECT_STREQ(list[0].cd_path, "P");
        // Each turn gets a list of its own and frees it before the next name.
        std::free(list);
    }
}

} // namespace
