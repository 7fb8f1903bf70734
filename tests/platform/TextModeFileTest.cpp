/*
 * Checks how kov::OpenDosFile turns a DOS path and a C mode string into an open stream, and what a
 * program then reads from it. The tests put host files under the prefix's drive_c, or on a mapped
 * drive, and open them by DOS name, mostly through ReadAll. A TempPrefix is made first in each
 * test, because the paths resolve inside it. Text modes are compared with translated content and
 * "rb" with the raw bytes, while refused paths must give a null stream.
 */
#include "direct.h"
#include "kov/kovplatform.h"
#include "support/SpecialFiles.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// A failed open comes back as the marker "<null>", which keeps it apart from an empty file, whose
// content is an empty string.
std::string ReadAll(const char* dosPath, const char* mode) {
    FILE* f = kov::OpenDosFile(dosPath, mode);
    if (f == nullptr) {
        return "<null>";
    }
    std::string s;
    // c is an int so that a byte of 0xFF is not mistaken for EOF. Reading byte by byte also keeps
    // embedded zeros.
    for (int c; (c = std::fgetc(f)) != EOF;) {
        s += static_cast<char>(c);
    }
    std::fclose(f);
    return s;
}

} // namespace

TEST(TextModeFile, TextModeDropsOnlyACarriageReturnBeforeALineFeed) {
    kovtest::TempPrefix tmp;
    struct Case {
        std::string raw;
        std::string text;
    };
    // In "a\r\r\nb" the second carriage return goes and the first stays; in "end\r" no line feed
    // follows, so it is kept. The row with a zero byte gives its lengths, 7 and 6, because a plain
    // literal would end at the zero.
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\rb"},
        {"a\r\r\nb", "a\r\nb"},
        {"end\r", "end\r"},
        {"\r\n\r\n", "\n\n"},
        {std::string("nul\0\r\nx", 7), std::string("nul\0\nx", 6)},
        {"", ""},
    };
    for (const Case& c : cases) {
        kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/t.txt", c.raw);
        EXPECT_EQ(ReadAll("C:\\T.TXT", "rt"), c.text);
        // Plain "r" has to translate too, although the host's C library makes no difference
        // between it and "rb".
        EXPECT_EQ(ReadAll("C:\\t.txt", "r"), c.text);
        EXPECT_EQ(ReadAll("C:\\t.txt", "rb"), c.raw);
    }
}

TEST(TextModeFile, CarriageReturnsAcrossTheStreamBufferAreHandled) {
    kovtest::TempPrefix tmp;
    std::string raw, text;
    // 20000 lines of 6 bytes are 120000 bytes, so the stream must refill a buffer of the usual
    // size many times.
    for (int i = 0; i < 20000; ++i) {
        raw += "line\r\n";
        text += "line\n";
    }
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/big.txt", raw);
    EXPECT_EQ(ReadAll("c:\\big.txt", "rt"), text);
}

TEST(TextModeFile, MissingFilesAndBadArgumentsGiveNull) {
    kovtest::TempPrefix tmp;
    EXPECT_EQ(kov::OpenDosFile("C:\\nothing.txt", "rt"), nullptr);
    EXPECT_EQ(kov::OpenDosFile("q:\\x.txt", "rb"), nullptr);
    EXPECT_EQ(kov::OpenDosFile(nullptr, "rb"), nullptr);
    EXPECT_EQ(kov::OpenDosFile("C:\\x", ""), nullptr);
}

TEST(TextModeFile, WhatIsNotAPlainFileOpensAsNothingAtOnce) {
    kovtest::TempPrefix tmp;
    const std::string driveC = tmp.Prefix() + "/drive_c";
    std::filesystem::create_directories(driveC + "/folder");
    kovtest::MakeFifo(driveC + "/fifo.txt");
    kovtest::MakeLink("/dev/zero", driveC + "/zero.txt");
    struct Case {
        const char* path;
        int error;
    };
    const Case cases[] = {
        {"C:\\folder", EISDIR},
        {"C:\\fifo.txt", EACCES},
        {"C:\\zero.txt", EACCES},
    };
    // Opening a FIFO that has no writer normally blocks, and /dev/zero never ends, so the guard
    // stands before the first open.
    const kovtest::HangGuard guard;
    for (const Case& c : cases) {
        for (const char* mode : {"rt", "r", "rb"}) {
            SCOPED_TRACE(std::string(c.path) + " " + mode);
            // Cleared so that the previous row's error cannot pass for this one's.
            errno = 0;
            EXPECT_EQ(kov::OpenDosFile(c.path, mode), nullptr);
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST(TextModeFile, NamesWithoutADriveCountFromTheCurrentDirectory) {
    kovtest::TempPrefix tmp;
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/data/readme.txt", "read me\r\n");
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/data/docs/a.txt", "a");
    ASSERT_EQ(_chdir("C:\\data"), 0);
    struct Case {
        const char* path;
        const char* text;
    };
    // With C:\data current, "C:readme.txt" has a drive but no leading backslash and means
    // C:\data\readme.txt, while "\data\readme.txt" starts at the root of the current drive.
    const Case cases[] = {
        {"readme.txt", "read me\n"},
        {"docs\\a.txt", "a"},
        {"\\data\\readme.txt", "read me\n"},
        {"C:readme.txt", "read me\n"},
        {"c:docs\\a.txt", "a"},
        {"..\\data\\docs\\a.txt", "a"},
        {"missing.txt", "<null>"},
        {"q:readme.txt", "<null>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAll(c.path, "rt"), c.text) << c.path;
    }
}

TEST(TextModeFile, LinksOnACdromDriveStayOnTheDisc) {
    kovtest::TempPrefix tmp;
    ASSERT_TRUE(kov::MapDrive('h', kovtest::MakeDiscWithLinks(tmp.Scratch())));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('h'));
    EXPECT_EQ(ReadAll("h:\\inside.txt", "rb"), "on the disc");
    EXPECT_EQ(ReadAll("h:\\docs\\again.txt", "rt"), "on the disc");
    // These links lead off the disc, so they must fail to open even though the host itself could
    // follow them.
    for (const char* path : {"h:\\absolute.txt", "h:\\relative.txt", "h:\\outdir\\secret.txt"}) {
        EXPECT_EQ(ReadAll(path, "rb"), "<null>") << path;
    }
}
