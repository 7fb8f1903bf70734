// Seeking answers the same on a file on disk and on a memory file, since archives move either
// back the same way.
#include "framework/CMemFile.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Ten bytes "0123456789" in a file of the kind the test is run for.
class FileSeek : public ::testing::TestWithParam<bool> {
protected:
    // The two files start at different places: the opened one at 0, the memory file at 10, just
    // after its write. The tests therefore seek to a known position before each case.
    void SetUp() override {
        if (GetParam()) {
            kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/ten.txt", "0123456789");
            file = std::make_unique<CFile>();
            ASSERT_TRUE(file->Open("C:\\ten.txt", CFile::modeRead));
        } else {
            auto memory = std::make_unique<CMemFile>();
            memory->Write("0123456789", 10);
            file = std::move(memory);
        }
    }
    // Declared before file so that it is destroyed after it, when the file is already closed.
    kovtest::TempPrefix tmp;
    std::unique_ptr<CFile> file;
};

TEST_P(FileSeek, SeekingMovesFromTheBeginningTheCurrentPositionOrTheEnd) {
    struct Case {
        std::int64_t offset;
        UINT from;
        std::uint64_t position;
    };
    // Each case starts from position 4 in ten bytes: 1 from the current position gives 5, and -2
    // from the end gives 8. Position 20 lies past the end and is still accepted.
    const Case cases[] = {
        {3, CFile::begin, 3},    {-2, CFile::end, 8},    {1, CFile::current, 5},
        {-4, CFile::current, 0}, {20, CFile::begin, 20},
    };
    for (const Case& c : cases) {
        file->Seek(4, CFile::begin);
        EXPECT_EQ(file->Seek(c.offset, c.from), c.position) << c.offset << " from " << c.from;
        EXPECT_EQ(file->GetPosition(), c.position);
    }
    file->Seek(7, CFile::begin);
    char rest[8] = {};
    // Only three bytes lie between position 7 and the end, although the buffer has room for eight.
    EXPECT_EQ(file->Read(rest, sizeof rest), 3u);
    EXPECT_EQ(std::string(rest, 3), "789");
}

TEST_P(FileSeek, ABadSeekIsRefusedAndLeavesThePosition) {
    struct Case {
        std::int64_t offset;
        UINT from;
    };
    // From position 5 of ten bytes, the first three all land on -1. INT64_MAX added to the length
    // overflows a signed 64-bit position, and 7 is no valid origin.
    const Case cases[] = {{-1, CFile::begin},
                          {-11, CFile::end},
                          {-6, CFile::current},
                          {INT64_MAX, CFile::end},
                          {0, 7}};
    for (const Case& c : cases) {
        file->Seek(5, CFile::begin);
        try {
            file->Seek(c.offset, c.from);
            ADD_FAILURE() << "seek accepted: " << c.offset << " from " << c.from;
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, CFileException::badSeek) << c.offset << " from " << c.from;
            // The exception is thrown as a pointer, so whoever catches it has to dispose of it.
            e->Delete();
        }
        EXPECT_EQ(file->GetPosition(), 5u);
    }
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, FileSeek, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnDisk" : "InMemory"; });

} // namespace
