// CMemFile: growth in whole steps, blocks handed out with Detach (freed here with free(), so
// LeakSanitizer sees a block the file kept or freed twice), attached blocks read and written in
// place and never moved or freed, and positions past the end.
#include "framework/CMemFile.h"
#include "framework/CMemoryException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Records the block sizes the file asks the heap for; can be told to refuse.
class RecordingMemFile : public CMemFile {
public:
    using CMemFile::CMemFile;

    std::vector<std::size_t> requests;
    bool refuse = false;

protected:
    BYTE* Realloc(BYTE* block, std::size_t bytes) override {
        requests.push_back(bytes);
        return refuse ? nullptr : CMemFile::Realloc(block, bytes);
    }
};

std::string Contents(CMemFile& file) {
    file.Seek(0, CFile::begin);
    std::string text(static_cast<std::size_t>(file.GetLength()), '\0');
    text.resize(file.Read(text.data(), static_cast<UINT>(text.size())));
    return text;
}

void WriteText(CMemFile& file, const std::string& text) {
    file.Write(text.data(), static_cast<UINT>(text.size()));
}

TEST(MemFileGrowth, TheBlockGrowsInWholeStepsOfTheGrowthSize) {
    struct Case {
        UINT growBytes;
        std::vector<std::size_t> writes; // sizes of consecutive writes
        std::vector<std::size_t> blocks; // block sizes asked for, in order
    };
    const Case cases[] = {
        {1024, {4}, {1024}},
        {1024, {1024}, {1024}},
        {1024, {1024, 1}, {1024, 2048}},
        {1024, {1, 1023, 1}, {1024, 2048}},
        {1024, {3000}, {3072}},
        {1024, {10, 3000}, {1024, 3072}},
        {100, {250}, {300}},
        {1, {3, 2}, {3, 5}},
    };
    for (const Case& c : cases) {
        RecordingMemFile file(c.growBytes);
        std::size_t written = 0;
        for (std::size_t n : c.writes) {
            const std::string bytes(n, 'x');
            WriteText(file, bytes);
            written += n;
        }
        EXPECT_EQ(file.requests, c.blocks) << "growth " << c.growBytes << ", " << written;
        EXPECT_EQ(file.GetLength(), written);
        EXPECT_EQ(file.GetPosition(), written);
    }
}

TEST(MemFileGrowth, ARefusedGrowthRaisesAMemoryErrorAndKeepsWhatWasWritten) {
    RecordingMemFile file(4);
    WriteText(file, "abc");
    file.refuse = true;
    try {
        WriteText(file, "defgh");
        FAIL() << "the refused growth was not reported";
    } catch (CMemoryException* e) {
        e->Delete();
    }
    EXPECT_EQ(Contents(file), "abc"); // the old block is still there and freed at destruction
}

TEST(MemFileDetach, TheCallerOwnsTheDetachedBlockAndTheFileStartsAfresh) {
    CMemFile file(1024);
    WriteText(file, "state");
    BYTE* block = file.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 5), "state");
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetPosition(), 0u);
    std::free(block); // from the malloc family; a block the file also freed would be reported

    // A new block after Detach belongs to the file again and goes with it.
    WriteText(file, "again");
    EXPECT_EQ(Contents(file), "again");
}

TEST(MemFileDetach, AnEmptyFileDetachesNoBlock) {
    CMemFile file(1024);
    EXPECT_EQ(file.Detach(), nullptr);
}

TEST(MemFileAttach, AFixedBlockIsReadAndWrittenInPlaceAndNeverMovedOrFreed) {
    // On the stack: a file that frees or reallocates it makes the heap abort the test.
    BYTE block[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    {
        RecordingMemFile file(1024);
        file.Attach(block, sizeof block);
        EXPECT_EQ(file.GetLength(), 8u);
        EXPECT_EQ(Contents(file), "abcdefgh");
        file.Seek(2, CFile::begin);
        WriteText(file, "XY");
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), "abXYefgh");
        file.Seek(7, CFile::begin);
        try {
            WriteText(file, "12");
            FAIL() << "a block of growth 0 grew";
        } catch (CMemoryException* e) {
            e->Delete();
        }
        EXPECT_TRUE(file.requests.empty());
        EXPECT_EQ(file.GetLength(), 8u);
        file.Close();
        EXPECT_EQ(file.GetLength(), 0u);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), "abXYefgh");
}

TEST(MemFileAttach, AttachingDropsTheBlockTheFileOwned) {
    BYTE block[2] = {'o', 'k'};
    CMemFile file(1024);
    WriteText(file, "owned"); // freed by Attach, or LeakSanitizer reports it
    file.Attach(block, sizeof block);
    EXPECT_EQ(Contents(file), "ok");
}

TEST(MemFileAttach, ANullBlockIsAnEmptyFileWhateverItsSize) {
    for (UINT size : {0u, 1u, 4096u}) {
        CMemFile file;
        file.Attach(nullptr, size);
        EXPECT_EQ(file.GetLength(), 0u) << size;
        BYTE byte = 0;
        EXPECT_EQ(file.Read(&byte, 1), 0u) << size;
    }
}

TEST(MemFileAttach, AGrowableBlockStartsEmptyAndComesBackWithDetach) {
    auto* start = static_cast<BYTE*>(std::malloc(4));
    RecordingMemFile file;
    file.Attach(start, 4, 16);
    EXPECT_EQ(file.GetLength(), 0u);
    WriteText(file, "1234");
    EXPECT_TRUE(file.requests.empty()); // written in the block's own room
    WriteText(file, "5");
    EXPECT_EQ(file.requests, std::vector<std::size_t>{20});
    BYTE* block = file.Detach();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 5), "12345");
    std::free(block);
}

TEST(MemFilePositions, ReadingStopsAtTheEndAndAWritePastItFillsTheGapWithZeros) {
    CMemFile file;
    WriteText(file, "abc");
    file.Seek(1, CFile::begin);
    char out[8] = {};
    EXPECT_EQ(file.Read(out, sizeof out), 2u);
    EXPECT_EQ(std::string(out, 2), "bc");
    file.Seek(6, CFile::begin);
    EXPECT_EQ(file.Read(out, sizeof out), 0u);
    WriteText(file, "z");
    EXPECT_EQ(Contents(file), std::string("abc\0\0\0z", 7));
}

} // namespace
