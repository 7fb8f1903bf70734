// The set readers against a straightforward reference reader on many random set files: lines
// around the cut-offs, carriage returns, NULs, keys with and without matches, long lines, no
// final line feed, empty files, any bytes at all; and on the kept fuzz corpus.
#include "ReferenceSetReader.h"
#include "SetTestSupport.h"

#include "set/CSetFileImage.h"
#include "set/CSetFileKey.h"
#include "set/CSetFileLines.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using settest::PrefixFixture;
using settest::TestSet;

// Random set files, the same ones for the same seed.
class RandomSetFiles {
public:
    // The standard fixes the sequence of mt19937 for a given seed. Numbers are taken from it by
    // plain remainders and masks instead of library distributions, whose results may differ
    // between libraries.
    explicit RandomSetFiles(unsigned seed) : m_random(seed) {}

    // Out of ten files, on average one is empty, one is up to 699 raw bytes that were never
    // scrambled, and eight are scrambled lines, some with bytes damaged afterwards.
    std::string Next() {
        switch (Pick(10)) {
        case 0:
            return "";
        case 1:
            return AnyBytes(Pick(700));
        default:
            return Mutated(ScrambledLines());
        }
    }

    // Keys to look up in a file: some it may hold, some it cannot.
    std::vector<std::string> Probes() {
        std::vector<std::string> probes(std::begin(kKeys), std::end(kKeys));
        // A line holds 260 characters, so 259 k and "=" just fill one, while a key of 260 k leaves
        // no room for its "=". The last key is built with its length, as its NUL would otherwise
        // be lost.
        probes.insert(probes.end(),
                      {"", "[s]", "k=v", "=", std::string(258, 'k'), std::string(259, 'k'),
                       std::string(260, 'k'), "\r", "k\r", std::string("k\0", 2)});
        // This draws from the same generator as Next, so the files that follow depend on when
        // Probes is called.
        probes.push_back(Text(1 + Pick(6)));
        return probes;
    }

private:
    // Neighbours differ by case, by a blank or by how a number is written, so a loose comparison
    // would find the wrong line. 4294967296 is 2 to the 32nd, which would wrap to 0 in 32 bits and
    // pass for entry 0.
    static constexpr const char* kKeys[] = {
        "n", "name", "label", "nokov", "k", "K", "k ", " k", ";k", "name_0", "name_1", "name_2",
        "label_0", "label_2", "html_0", "html_1", "banner_0", "ver_0", "ver_1", "ver_2", "ver_3",
        "dvd_url_1", "[s]",
        // Look-alikes of entries' keys, and the keys of entries far from 0.
        "ver_01", "ver_+1", "name_-0", "ver_1 ", "ver_4294967296", "ver_-1", "name_-1",
        "banner_2147483647", "banner_2147483646", "ver_2147483647", "label_-2147483648",
        "ver_-2147483648"};
    // Numbers with and without other text, macros, and a value with its own "=". Under the key n,
    // 2000000000 claims far more entries than such a file can hold.
    static constexpr const char* kValues[] = {"",    "x",   "3",   "-1",        "12abc",
                                              " 7",  "0",   "2",   "{i}a.htm",  "{cd}\\VIDEO_TS",
                                              "{i}", "a=b", "abc", "2000000000"};

    // A number from 0 to n - 1. For 0 it gives 0, which keeps the remainder from dividing by zero
    // and lets callers pass an empty range.
    std::size_t Pick(std::size_t n) { return n == 0 ? 0 : m_random() % n; }

    std::string AnyBytes(std::size_t length) {
        std::string bytes(length, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(m_random() & 0xFF);
        }
        return bytes;
    }

    // The text may contain line feeds, so what is meant as one line can turn into several.
    std::string Text(std::size_t length) {
        static constexpr char kCharacters[] = "abcxyzABC_019 ={}[]\\:;.\t\r\n\x80\xE9";
        std::string text(length, ' ');
        for (char& c : text) {
            // The size less one leaves out the literal's closing NUL. NULs are put in by Line
            // instead.
            c = kCharacters[Pick(sizeof(kCharacters) - 1)];
        }
        return text;
    }

    // A line that ends near one of the cut-offs (255 and 260, and twice 260).
    std::string NearTheLimits() {
        static constexpr std::size_t kLengths[] = {254, 255, 256, 258, 259, 260,
                                                   261, 262, 519, 520, 521, 600};
        const std::size_t length = kLengths[Pick(std::size(kLengths))];
        // The key part can be longer than the wanted length. With 260 k and "=" it has 261
        // characters, and cutting it to 254 removes the "=", which leaves a line without a key.
        std::string line = Pick(2) == 0 ? std::string(kKeys[Pick(std::size(kKeys))]) + "="
                                        : std::string(Pick(261), 'k') + "=";
        while (line.size() < length) {
            line.push_back(static_cast<char>('a' + Pick(26)));
        }
        return line.substr(0, length);
    }

    // Seven of the twelve draws give an ordinary key and value; the other five each give a special
    // form.
    std::string Line() {
        std::string line;
        switch (Pick(12)) {
        case 0:
            // With "=y" behind it the line looks like an entry, yet a line that starts with "["
            // must still be skipped.
            line = "[" + Text(Pick(8)) + "]" + (Pick(2) == 0 ? "=y" : "");
            break;
        case 1:
            line = Text(Pick(30));
            break;
        case 2:
            line = "=" + Text(Pick(5));
            break;
        case 3:
            // Up to 299 bytes, so the line can pass the cut at 260 and can hold line feeds of its
            // own.
            line = AnyBytes(Pick(300));
            break;
        case 4:
            line = NearTheLimits();
            break;
        default:
            line = std::string(kKeys[Pick(std::size(kKeys))]) + "=" +
                   (Pick(4) == 0 ? Text(Pick(40)) : kValues[Pick(std::size(kValues))]);
            break;
        }
        if (Pick(6) == 0) {
            line.push_back('\r');
        }
        if (Pick(10) == 0) {
            // The added 1 makes the end of the line a possible place too. The carriage return is
            // already there, so the NUL can fall before or after it.
            line.insert(Pick(line.size() + 1), 1, '\0');
        }
        return line;
    }

    std::string ScrambledLines() {
        std::string bytes;
        const std::size_t count = Pick(40);
        for (std::size_t i = 0; i < count; ++i) {
            const bool last = i + 1 == count;
            // The second argument says whether the line gets its line feed. Lines before the last
            // do; the last one goes without it about one time in three.
            bytes += CSetFileCodec::ScrambleLine(Line(), !last || Pick(3) != 0);
        }
        return bytes;
    }

    // Changes one to three bytes in about a quarter of the files. This happens after the
    // scrambling, so the damage is in what the readers have to decode.
    std::string Mutated(std::string bytes) {
        if (!bytes.empty() && Pick(4) == 0) {
            for (std::size_t k = 1 + Pick(3); k > 0; --k) {
                bytes[Pick(bytes.size())] = static_cast<char>(m_random() & 0xFF);
            }
        }
        return bytes;
    }

    std::mt19937 m_random;
};

// Collects the text of every line from a walk in the given number of parts. The null key means
// that no line is filtered out.
std::vector<std::string> NewLines(const CSetFileImage& image, int parts) {
    std::vector<std::string> texts;
    CSetFileLines lines(image, nullptr, parts);
    SetFileLine line{};
    while (lines.Next(line)) {
        texts.push_back(CSetFileLines::Text(image, line));
    }
    return texts;
}

// The value of the first line the key heads, as the readers find it with a walk in `parts`.
std::optional<std::string> NewFind(const CSetFileImage& image, const std::string& key, int parts) {
    // The walk is given the address of this key, so the key is declared first and outlives it.
    const CSetFileKey wanted(key);
    CSetFileLines lines(image, &wanted, parts);
    SetFileLine line{};
    // One step is enough, because the first line with the key wins. No value at all is kept apart
    // from an empty value, which "k=" would give.
    if (!lines.Next(line)) {
        return std::nullopt;
    }
    CSetFileKey::ValueText text;
    // The value is copied into a string of its own while the text buffer it was given is still
    // alive.
    return std::string(wanted.ValueOf(image, line, text));
}

// Bytes as hex digits, because NULs, line feeds and bytes above 7F would garble a failure message.
std::string Shown(const std::string& bytes) {
    std::string shown;
    for (const char c : bytes) {
        char hex[4];
        // Without the cast, a byte such as 80 could be a negative char and widen to ffffff80,
        // which does not fit. Two digits and the NUL take 3 of the 4 places.
        std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned char>(c));
        shown += hex;
    }
    return shown;
}

// Splits each random file with the reference and with the walk, and demands the same lines in the
// same order.
TEST(SetFileLines, CutAsTheReferenceCutsThem) {
    RandomSetFiles files(20240611);
    for (int round = 0; round < 4000; ++round) {
        const std::string bytes = files.Next();
        // The trace holds the whole file, so a failing case can be rebuilt from the message alone.
        SCOPED_TRACE("round " + std::to_string(round) + ": " + Shown(bytes));
        const std::vector<std::string> expected = reference::Lines(bytes);
        CSetFileImage image;
        image.Assign(bytes);
        // The number of parts may change how the walk does its work but not what it finds, so
        // every number up to the largest is held to the same answer.
        for (int parts = 0; parts <= CSetFileLines::kMaxParts; ++parts) {
            ASSERT_EQ(NewLines(image, parts), expected) << parts << " parts";
        }
    }
}

// Looks up fixed and random probes as well as the keys that the file itself holds, so that both
// hits and misses come up.
TEST(SetFileLines, KeysAreFoundAsTheReferenceFindsThem) {
    RandomSetFiles files(7);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = files.Next();
        SCOPED_TRACE("round " + std::to_string(round) + ": " + Shown(bytes));
        const std::vector<std::string> lines = reference::Lines(bytes);
        std::vector<std::string> keys = files.Probes();
        for (const std::string& line : lines) {
            std::string key;
            std::string value;
            // Lines without a key, such as section lines, add nothing to the list.
            if (reference::Split(line, key, value)) {
                keys.push_back(key);
            }
        }
        CSetFileImage image;
        image.Assign(bytes);
        for (const std::string& key : keys) {
            SCOPED_TRACE("key " + Shown(key));
            const std::optional<std::string> expected = reference::Find(lines, key);
            for (int parts = 0; parts <= CSetFileLines::kMaxParts; ++parts) {
                ASSERT_EQ(NewFind(image, key, parts), expected) << parts << " parts";
            }
        }
    }
}

// Files longer than a stretch of the walk (256 KB), so that later stretches begin where earlier
// ones ended: one as the authors' tool writes them, one of random lines.
TEST(SetFileLines, LongFilesAreCutAsTheReferenceCutsThem) {
    // 700 KB reach into a third stretch, so two borders between stretches are crossed.
    constexpr std::size_t kLong = 700 * 1024;
    std::string entries = "n=9999\n";
    for (int i = 0; entries.size() < kLong; ++i) {
        const std::string n = std::to_string(i);
        entries += "name_" + n + "=Title " + n + "\nhtml_" + n + "={i}html\\t" + n +
                   ".htm\nbanner_" + n + "={i}b" + n + ".bmp\nver_" + n + "=1.0\n";
    }
    RandomSetFiles files(5);
    std::string random;
    while (random.size() < kLong) {
        // The files are joined as they are. Where one ends without a line feed, its last line runs
        // on into the next file, which makes lines that no single file has. Empty files add
        // nothing, so the loop goes by size and not by count.
        random += files.Next();
    }
    for (const std::string& bytes : {settest::ScrambleAsIs(entries), random}) {
        const std::vector<std::string> expected = reference::Lines(bytes);
        CSetFileImage image;
        image.Assign(bytes);
        for (int parts = 0; parts <= CSetFileLines::kMaxParts; ++parts) {
            EXPECT_EQ(NewLines(image, parts), expected) << parts << " parts";
        }
    }
}

// Compares the set's own readers, macros and buffer limits included, with the reference on the
// same bytes.
class RandomFilesThroughTheSet : public PrefixFixture {
protected:
    // The set and the reference share these, so that both expand a macro to the same text.
    const reference::Paths paths{"C:\\Inst\\", "e:"};

    // Every reader of the set on this file, each against the reference.
    void ExpectReadersAsTheReference(const std::string& bytes, std::vector<std::string> keys) {
        const settest::fs::path path = setFolder / "random.set";
        settest::WriteBytes(path, bytes);
        TestSet set;
        UseSetFile(set, DosPathOf(path), paths.install, paths.cd);
        // The reference splits the raw bytes once, and every comparison below uses these lines.
        const std::vector<std::string> lines = reference::Lines(bytes);
        for (const std::string& line : lines) {
            std::string key;
            std::string value;
            if (reference::Split(line, key, value)) {
                keys.push_back(key);
            }
        }
        for (const std::string& key : keys) {
            SCOPED_TRACE("key " + Shown(key));
            ExpectStringAndInt(set, lines, key);
        }
        // Besides the ordinary entries, these are the ends of the int range, which match keys such
        // as "ver_-2147483648" in the random files. The smallest int is written as a difference
        // because 2147483648 by itself does not fit an int.
        for (const int i : {0, 1, 2, 3, -1, 2147483647, -2147483647 - 1}) {
            CThumbNail record;
            // Filled beforehand, so that the comparison also covers what becomes of a banner the
            // record already held.
            record.banner = "stale";
            set.GetThumbnail(&record, i, 0);
            EXPECT_EQ(Of(record), reference::Thumbnail(lines, i, paths)) << "entry " << i;
        }
        CPtrArray array;
        set.GetAllThumbnails(&array, 0);
        std::vector<reference::Thumb> records;
        for (void* p : array) {
            // Takes over the record from the array, so it is freed at the end of each turn even
            // though the array still holds its address.
            std::unique_ptr<CThumbNail> record(static_cast<CThumbNail*>(p));
            records.push_back(Of(*record));
        }
        int entries = -1;
        // This call also sets the entries variable, so it must run before the count is compared.
        EXPECT_EQ(records, reference::AllThumbnails(lines, paths, entries));
        EXPECT_EQ(set.m_nEntries, entries);
    }

    void ExpectStringAndInt(TestSet& set, const std::vector<std::string>& lines,
                            const std::string& key) {
        // The set takes keys as text, up to a NUL.
        const std::optional<std::string> value = reference::Find(lines, key.c_str());
        const std::string file = set.m_strSetFile;
        // The full size leaves most values whole, while 8 cuts after 7 characters to keep room for
        // the NUL.
        for (const DWORD size : {SET_VALUE_BUFFER, DWORD{8}}) {
            // A found value has its macro expanded first and is cut afterwards; the default is
            // taken as it stands.
            const std::string expanded = value ? paths.Expand(*value) : "dflt";
            char buffer[SET_VALUE_BUFFER];
            const DWORD result =
                set.GetProfileStringA("VIDEO", key.c_str(), "dflt", buffer, size, file.c_str());
            EXPECT_EQ(std::string(buffer), expanded.substr(0, size - 1)) << "size " << size;
            // The result counts the characters stored without the NUL. A value of 10 characters
            // read with size 8 gives 7, while a missing key gives 0 even though the default was
            // copied.
            EXPECT_EQ(result,
                      value ? std::min<DWORD>(static_cast<DWORD>(expanded.size()), size - 1) : 0u)
                << "size " << size;
        }
        int number = 0;
        // The number is read from the value before any macro is expanded. A negative one comes
        // back as a DWORD, so -1 is 4294967295, and a value without a number gives the default 55.
        const DWORD expectedInt =
            value && CDecimalText::Scan(*value, number) ? static_cast<DWORD>(number) : 55u;
        EXPECT_EQ(set.GetInt("VIDEO", key.c_str(), 55, file.c_str()), expectedInt);
    }

    // The fields are matched by position, so their order here must be that of reference::Thumb.
    static reference::Thumb Of(const CThumbNail& t) {
        return {t.name, t.label, t.html, t.ver, t.banner};
    }
};

TEST_F(RandomFilesThroughTheSet, EveryReaderGivesWhatTheReferenceGives) {
    RandomSetFiles files(99);
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = files.Next();
        SCOPED_TRACE("round " + std::to_string(round) + ": " + Shown(bytes));
        ExpectReadersAsTheReference(bytes, files.Probes());
    }
}

TEST_F(RandomFilesThroughTheSet, TheFuzzCorpusReadsAsTheReferenceReadsIt) {
    // The files come from the corpus here; this generator serves just for the keys. Folder order
    // is not fixed, so the random key that a file gets may differ between machines.
    RandomSetFiles probes(1);
    int files = 0;
    for (const auto& entry : settest::fs::directory_iterator(SET_FUZZ_CORPUS)) {
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = settest::ReadBytes(entry.path());
        ExpectReadersAsTheReference(bytes, probes.Probes());
        CSetFileImage image;
        image.Assign(bytes);
        for (int parts = 0; parts <= CSetFileLines::kMaxParts; ++parts) {
            EXPECT_EQ(NewLines(image, parts), reference::Lines(bytes)) << parts << " parts";
        }
        ++files;
    }
    // An empty folder would run no comparison and pass, so at least one file is required.
    EXPECT_GT(files, 0) << "no corpus in " << SET_FUZZ_CORPUS;
}

} // namespace
