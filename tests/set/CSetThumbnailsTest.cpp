// Thumbnail records: one entry at a time, and every entry in one pass.
#include "SetTestSupport.h"

#include "support/SpecialFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using settest::PrefixFixture;
using settest::TestSet;

// Checks the two readers of thumbnail entries in a set file: GetAllThumbnails, which collects
// entries from 0 upward in one forward pass, and GetThumbnail, which searches from the start of
// the file for a single entry. Entry writes the lines of a numbered entry and Full gives the
// record expected from them. Results are copied from CThumbNail into Record, which can be compared
// and is printed readably on failure. A test points its set at a file with UseSetFile before
// reading; m_nEntries then shows the count that was read, or -1 for none.
struct Record {
    std::string name, label, html, ver, banner;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "{" << r.name << "|" << r.label << "|" << r.html << "|" << r.ver << "|"
               << r.banner << "}";
}

Record Of(const CThumbNail& t) {
    return {t.name, t.label, t.html, t.ver, t.banner};
}

// Takes the records out of the array and deletes them, as the array's owner does.
std::vector<Record> TakeRecords(CPtrArray& array, std::size_t from = 0) {
    std::vector<Record> records;
    for (std::size_t i = from; i < array.size(); ++i) {
        // The array holds untyped pointers, so the cast must name the type they were made with for
        // the delete to be right.
        std::unique_ptr<CThumbNail> t(static_cast<CThumbNail*>(array[i]));
        records.push_back(Of(*t));
    }
    // Drops the pointers just deleted; elements before from were not touched and stay.
    array.resize(from);
    return records;
}

// The ver line comes last because it ends an entry in the single pass; extra goes in before it so
// that it still falls inside the entry.
std::string Entry(int i, const std::string& extra = "") {
    const std::string n = std::to_string(i);
    return "name_" + n + "=N" + n + "\nlabel_" + n + "=L" + n + "\nhtml_" + n + "=h" + n +
           ".htm\nbanner_" + n + "=b" + n + ".bmp\n" + extra + "ver_" + n + "=v" + n + "\n";
}

Record Full(int i) {
    const std::string n = std::to_string(i);
    return {"N" + n, "L" + n, "h" + n + ".htm", "v" + n, "b" + n + ".bmp"};
}

class Thumbnails : public PrefixFixture {};

TEST_F(Thumbnails, GetAllThumbnailsReadsEveryEntryInOnePass) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<Record> expected;
        int entries;
    };
    const std::string entry1WithoutVer = "name_1=N1\nlabel_1=L1\n";
    // The pass looks for one entry at a time and never goes back. In the case without ver_1, the
    // search for entry 1 runs over all of entry 2 to the end of the file, so only entry 0 is
    // appended although n is 3. Without an n line the pass stops after entry 0, so an n placed
    // after ver_0 comes too late and the count stays -1. A count of 0, a negative one or one that
    // is no number also allows just entry 0.
    const Case cases[] = {
        {"three entries after n=3",
         "n=3\n" + Entry(0) + Entry(1) + Entry(2),
         {Full(0), Full(1), Full(2)},
         3},
        {"entry 1 lacks its ver line",
         "n=3\n" + Entry(0) + entry1WithoutVer + Entry(2),
         {Full(0)},
         3},
        {"n after ver_0 is never reached", Entry(0) + "n=3\n" + Entry(1) + Entry(2), {Full(0)}, -1},
        {"no n at all", Entry(0) + Entry(1), {Full(0)}, -1},
        {"n=0 still reads entry 0", "n=0\n" + Entry(0) + Entry(1), {Full(0)}, 0},
        {"empty ver_2 ends entry 2",
         "n=3\n" + Entry(0) + Entry(1) + "name_2=N2\nver_2=\nver_2=late\n",
         {Full(0), Full(1), {"N2", "", "", "", ""}},
         3},
        {"name_1 after ver_1 and before ver_0 is passed over",
         "n=2\nname_1=early\n" + Entry(0) + "label_1=L1\nver_1=v1\nname_1=late\n",
         {Full(0), {"", "L1", "", "v1", ""}},
         2},
        {"an entry with only its ver line", "n=1\nver_0=v\n", {{"", "", "", "v", ""}}, 1},
        {"a field set twice keeps the later value",
         "n=1\nname_0=a\nname_0=b\nver_0=v\n",
         {{"b", "", "", "v", ""}},
         1},
        {"empty values are passed over",
         "n=1\nname_0=a\nname_0=\nver_0=v\n",
         {{"a", "", "", "v", ""}},
         1},
        {"sections and lines without a key are passed over",
         "[VIDEO]\nn=1\njunk\n=x\n[name_0]=no\nname_0=a\nver_0=v\n",
         {{"a", "", "", "v", ""}},
         1},
        {"n that is no number ends the pass with its entry",
         "n=abc\n" + Entry(0) + Entry(1),
         {Full(0)},
         0},
        {"a later n is not reached once the count is met",
         "n=1\n" + Entry(0) + "n=2\n" + Entry(1),
         {Full(0)},
         1},
        {"a later n inside the pass changes the count",
         "n=2\n" + Entry(0) + "n=3\n" + Entry(1) + Entry(2),
         {Full(0), Full(1), Full(2)},
         3},
        {"negative n", "n=-4\n" + Entry(0) + Entry(1), {Full(0)}, -4},
        {"empty file", "", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSet set;
        UseSetFile(set, WriteSetFile(c.content));
        // A fresh array and set for each case keep records and counts from carrying over.
        CPtrArray array;
        set.GetAllThumbnails(&array, 0);
        EXPECT_EQ(TakeRecords(array), c.expected);
        EXPECT_EQ(set.m_nEntries, c.entries);
    }
}

TEST_F(Thumbnails, ValuesAreExpandedAndRecordsAppended) {
    TestSet set;
    UseSetFile(set, WriteSetFile("n=1\nhtml_0={i}html\\a.htm\nbanner_0={cd}\\b.bmp\nver_0=1\n"),
               "C:\\Inst\\", "e:");
    CPtrArray array;
    // A null element stands for earlier contents; the records are later taken from index 1, so it
    // is never dereferenced.
    array.push_back(nullptr);
    set.GetAllThumbnails(&array, 7);
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[0], nullptr) << "what the array held stays";
    const std::vector<Record> records = TakeRecords(array, 1);
    EXPECT_EQ(records, (std::vector<Record>{{"", "", "C:\\Inst\\html\\a.htm", "1", "e:\\b.bmp"}}));
}

TEST_F(Thumbnails, ASetFileThatCannotBeOpenedLeavesTheArrayAndRecord) {
    std::filesystem::create_directories(setFolder / "folder.set");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so the
    // guard below covers the whole loop.
    kovtest::MakeFifo((setFolder / "fifo.set").string());
    const kovtest::HangGuard guard;
    for (const char* name : {"missing.set", "folder.set", "fifo.set"}) {
        SCOPED_TRACE(name);
        TestSet set;
        UseSetFile(set, DosPathOf(setFolder / name));
        CPtrArray array;
        set.GetAllThumbnails(&array, 0);
        EXPECT_TRUE(array.empty());
        // Filled beforehand to tell a record left alone from one that was cleared: a file that
        // opens but lacks the entry gives empty fields instead.
        CThumbNail record;
        record.name = "kept";
        record.ver = "kept too";
        set.GetThumbnail(&record, 0, 0);
        EXPECT_EQ(record.name, "kept");
        EXPECT_EQ(record.ver, "kept too");
        EXPECT_EQ(set.m_nEntries, -1);
    }
}

TEST_F(Thumbnails, GetThumbnailReadsOneEntryFromTheStart) {
    struct Case {
        const char* what;
        std::string content;
        int entry;
        Record expected;
    };
    // Unlike the single pass, this reader takes an entry's keys wherever they stand before its ver
    // line, and an empty ver_2 does not end the search: label_2 and the later ver_2=late still
    // count.
    const Case cases[] = {
        {"entry 2 among others", "n=3\n" + Entry(0) + Entry(1) + Entry(2), 2, Full(2)},
        {"empty ver_2 passed over for a later one",
         "name_2=a\nver_2=\nlabel_2=b\nver_2=late\n",
         2,
         {"a", "b", "", "late", ""}},
        {"keys of an entry in any order, before or after others",
         "name_1=x\nver_0=v0\nlabel_1=y\nver_1=v1\nname_1=after\n",
         1,
         {"x", "y", "", "v1", ""}},
        {"no ver line reads to the end", "name_0=a\nname_0=b\n", 0, {"b", "", "", "", ""}},
        {"missing entry gives empty fields", Entry(0), 5, {}},
        {"expanded", "html_0={i}p.htm\nver_0=1\n", 0, {"", "", "C:\\I\\p.htm", "1", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSet set;
        UseSetFile(set, WriteSetFile(c.content), "C:\\I\\");
        CThumbNail record;
        // No case sets a banner, except through Full, so a leftover value would show that the
        // record is not cleared first.
        record.banner = "stale";
        set.GetThumbnail(&record, c.entry, 0);
        EXPECT_EQ(Of(record), c.expected);
        EXPECT_EQ(set.m_nEntries, -1) << "only the single pass reads n";
    }
}

// An entry's keys are its field names and its number exactly as "%d" writes it; other spellings
// of the number, blanks, case and numbers beyond 32 bits name no entry.
TEST_F(Thumbnails, KeysThatOnlyLookLikeAnEntrysAreOtherKeys) {
    // Each line would spoil entry 0 if its number were parsed loosely. For example, 4294967296 is
    // 2 to the power 32 and wraps to 0 in 32 bits, so ver_4294967296 would end the entry before
    // label_0 is read.
    const std::string lookAlikes = "name_00=x\nname_+0=x\nname_ 0=x\nname_0 =x\nname_-0=x\n"
                                   "Name_0=x\nname_0x=x\nname_=x\nname_4294967296=x\nver_00=x\n"
                                   "ver_4294967296=x\nver_0\n=x\n";
    TestSet set;
    UseSetFile(set, WriteSetFile("n=1\n" + lookAlikes + "label_0=a\nver_0=v\n"));
    CPtrArray array;
    set.GetAllThumbnails(&array, 0);
    EXPECT_EQ(TakeRecords(array), (std::vector<Record>{{"", "a", "", "v", ""}}));

    struct Case {
        const char* what;
        std::string content;
        int entry;
        Record expected;
    };
    // The long keys catch a comparison that stops early: banner_2147483647 and banner_2147483646
    // share their first 16 characters. The smallest entry is written as a subtraction because
    // 2147483648 does not fit an int before the minus sign is applied.
    const Case cases[] = {
        {"entry 0 among look-alikes",
         lookAlikes + "html_0=h\nver_0=v\n",
         0,
         {"", "", "h", "v", ""}},
        {"a negative entry",
         "name_1=x\nname_-1=neg\nver_1=x\nver_-1=v\n",
         -1,
         {"neg", "", "", "v", ""}},
        {"the largest entry, whose keys differ from the one before only in their 17th character",
         "banner_2147483647=big\nbanner_2147483646=no\nver_2147483647=v\n",
         2147483647,
         {"", "", "", "v", "big"}},
        {"the smallest entry, whose keys differ from the one after only in their 18th character",
         "banner_-2147483648=min\nbanner_-2147483647=no\nver_-2147483648=v\n",
         -2147483647 - 1,
         {"", "", "", "v", "min"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same set is pointed at a new file in each round, so nothing of the previous file may
        // be kept.
        UseSetFile(set, WriteSetFile(c.content));
        CThumbNail record;
        set.GetThumbnail(&record, c.entry, 0);
        EXPECT_EQ(Of(record), c.expected);
    }
}

// The count is only an upper bound: after entries 0 and 1, the search for entry 2 meets the end of
// the file and the pass stops, while m_nEntries keeps the number as written.
TEST_F(Thumbnails, AnAbsurdCountStopsAtTheEndOfTheFile) {
    TestSet set;
    UseSetFile(set, WriteSetFile("n=2000000000\n" + Entry(0) + Entry(1)));
    CPtrArray array;
    set.GetAllThumbnails(&array, 0);
    EXPECT_EQ(TakeRecords(array), (std::vector<Record>{Full(0), Full(1)}));
    EXPECT_EQ(set.m_nEntries, 2000000000);
}

TEST_F(Thumbnails, EntriesThatNeverEndAppendNothing) {
    std::string content = "n=2000000000\n";
    // No ver line is written, so the search for entry 0 uses up all 5000 lines and its unfinished
    // record is dropped. The pass must stop there and not go on to entry 1, or it would try two
    // billion entries.
    for (int i = 0; i < 5000; ++i) {
        content += "name_" + std::to_string(i) + "=x\n";
    }
    TestSet set;
    UseSetFile(set, WriteSetFile(content));
    CPtrArray array;
    set.GetAllThumbnails(&array, 0);
    EXPECT_TRUE(array.empty());
}

} // namespace
