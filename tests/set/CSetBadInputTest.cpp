// Set files that no author would write: the readers give defaults and stay bounded.
#include "SetTestSupport.h"

#include "set/SetFileKey.h"
#include "support/SpecialFiles.h"

#include <memory>
#include <random>
#include <string>

namespace {

using settest::PrefixFixture;
using settest::TestSet;

// Feeds damaged, oversized and special files to the set readers and checks that what comes back is
// bounded or a default. Each test puts something at a path under the fixture's folder, attaches
// that path to a fresh TestSet with UseSetFile, and then asks for values. The attaching must come
// first, since the lookups by key take no file name. The helper here throws its results away:
// finishing the calls is its whole check, and the tests compare values themselves.
class BadSetFiles : public PrefixFixture {
protected:
    // Every reader once; none may crash, hang or leak.
    void ReadEverything(TestSet& set) {
        set.GetEntryFromFile("name");
        set.GetNumberEntrees();
        CRect rect;
        set.GetSizes(rect, 0);
        CThumbNail record;
        set.GetThumbnail(&record, 0, 0);
        CPtrArray array;
        set.GetAllThumbnails(&array, 0);
        // GetAllThumbnails leaves heap records that the caller owns. The array holds void
        // pointers, so the cast is needed for the record's destructor to run.
        for (void* p : array) {
            delete static_cast<CThumbNail*>(p);
        }
    }
};

TEST_F(BadSetFiles, RandomBytes) {
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        std::string bytes(4096, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random() & 0xFF);
        }
        settest::WriteBytes(setFolder / "random.set", bytes);
        TestSet set;
        UseSetFile(set, DosPathOf(setFolder / "random.set"));
        ReadEverything(set);
        const std::string value = set.GetEntryFromFile("name");
        // 259 characters are what a 260 byte buffer holds beside its NUL.
        EXPECT_LE(value.size(), 259u);
    }
}

TEST_F(BadSetFiles, NulBytesEndTheTextOfTheirLine) {
    TestSet set;
    // The length of 36 keeps the NULs, as a plain literal would end at the first one. The literal
    // is split before the 5 because "\05" would be a single octal escape. The first line's text is
    // empty, so name is found on the second line, as "a".
    UseSetFile(set, WriteSetFile(std::string("\0name=hidden\nname=a\0b\nn=\0"
                                             "5\nlabel=ok\n",
                                             36)));
    ReadEverything(set);
    EXPECT_EQ(set.GetEntryFromFile("name"), "a");
    EXPECT_EQ(set.GetEntryFromFile("label"), "ok");
    EXPECT_EQ(set.GetNumberEntrees(), 0) << "the number after the NUL is not seen";
}

TEST_F(BadSetFiles, OneLineOfAMegabyte) {
    TestSet set;
    UseSetFile(set, WriteSetFile("name=" + std::string(1 << 20, 'x') + "\n"));
    ReadEverything(set);
    // The line is cut at 260 characters: "name=" takes 5 and leaves 255 for the value. The later
    // pieces are all x without "=", so they give no key.
    EXPECT_EQ(set.GetEntryFromFile("name"), std::string(255, 'x'));
    EXPECT_EQ(set.GetEntryFromFile("label"), "");
}

// The readers take at most SET_FILE_READ_LIMIT bytes of a file: the rest is as if the file
// ended there, and the line that the limit cuts ends at it.
TEST_F(BadSetFiles, AFileOverTheReadLimitIsReadUpToIt) {
    const std::string first = "first=1\n";
    // One filler line is 100 bytes: "f=", 97 more f and a line feed.
    const std::string filler = std::string(99, 'f').replace(1, 1, "=") + "\n";
    std::string plain = first;
    plain.reserve(SET_FILE_READ_LIMIT + 64);
    while (plain.size() + filler.size() <= SET_FILE_READ_LIMIT - 8) {
        plain += filler;
    }
    // Empty lines fill the gap, so that the edge line starts exactly 8 bytes before the limit.
    // "edge=" takes 5 of them and "ABC" the last 3, while the late line falls wholly behind the
    // limit.
    plain += std::string(SET_FILE_READ_LIMIT - 8 - plain.size(), '\n');
    ASSERT_EQ(plain.size(), SET_FILE_READ_LIMIT - 8);
    plain += "edge=ABCDEFGHIJ\nlate=x\n";
    TestSet set;
    UseSetFile(set, WriteSetFile(plain));
    EXPECT_EQ(set.GetEntryFromFile("first"), "1");
    EXPECT_EQ(set.GetEntryFromFile("edge"), "ABC");
    EXPECT_EQ(set.GetEntryFromFile("late"), "");
    CThumbNail record;
    set.GetThumbnail(&record, 0, 0);
    EXPECT_EQ(record.name, "");
}

TEST_F(BadSetFiles, ASetFileThatIsNoPlainFileGivesTheDefaults) {
    std::filesystem::create_directories(setFolder / "folder.set");
    // A folder cannot be read as text, opening a pipe without a writer can block, and /dev/zero
    // has no end. The guard is set up before the loop so that it covers every read.
    kovtest::MakeFifo((setFolder / "fifo.set").string());
    kovtest::MakeLink("/dev/zero", (setFolder / "zero.set").string());
    const kovtest::HangGuard guard;
    for (const char* name : {"folder.set", "fifo.set", "zero.set"}) {
        SCOPED_TRACE(name);
        TestSet set;
        UseSetFile(set, DosPathOf(setFolder / name));
        ReadEverything(set);
        EXPECT_EQ(set.GetEntryFromFile("name"), "");
        EXPECT_EQ(set.GetInt("VIDEO", "n", 7, set.m_strSetFile.c_str()), 7u);
    }
}

} // namespace
