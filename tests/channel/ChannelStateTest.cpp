// The channel's saved state: Serialize over the archives the control makes for GetState and
// SetState.
#include "ChannelFixture.h"

#include "framework/CArchive.h"
#include "framework/CMemFile.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kovtest::ChannelFixture;

// What SetState does with the host's block: read in place through a loading archive. True when
// the reading got through; false when it raised end-of-file.
bool Restore(CChannelWindow& window, std::vector<BYTE>& block) {
    // The block stays the caller's: the file reads it where it lies, so the vector must outlive
    // the file and must not be resized during the read.
    CMemFile file(1024);
    // An empty block is passed as null with length 0, so the first read meets end-of-file. The
    // last argument, a grow size of 0, keeps the file at the block's own length.
    file.Attach(block.empty() ? nullptr : block.data(), static_cast<UINT>(block.size()), 0);
    try {
        CArchive ar(&file, CArchive::load, 4096);
        window.Serialize(ar);
        ar.Close();
    } catch (CArchiveException* e) {
        // The cause is copied out first because Delete ends the exception object.
        const bool endOfFile = e->m_cause == CArchiveException::endOfFile;
        e->Delete();
        EXPECT_TRUE(endOfFile);
        return false;
    }
    return true;
}

// What GetState does: a storing archive over a growing memory file, closed, the block detached.
std::vector<BYTE> Save(CChannelWindow& window) {
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        window.Serialize(ar);
        // Close flushes the archive's buffer into the file. Without it the length taken below
        // could miss the four bytes.
        ar.Close();
    }
    // The length is read before Detach, which leaves the file without its block.
    const auto length = static_cast<std::size_t>(file.GetLength());
    BYTE* block = file.Detach();
    std::vector<BYTE> bytes(block, block + length);
    // After Detach the block belongs to the caller, and it is released with free, not delete.
    std::free(block);
    return bytes;
}

class ChannelStateTest : public ChannelFixture {
protected:
    void SetUp() override {
        ChannelFixture::SetUp();
        // An empty set and an empty drive, put in place before a window is constructed, because
        // the constructor reads both.
        WriteSet({});
        EmptyDrive('e');
    }
};

TEST_F(ChannelStateTest, TheStateIsFourLittleEndianBytes) {
    CChannelWindow window;
    EXPECT_EQ(Save(window), (std::vector<BYTE>{0, 0, 0, 0}));
    // The values cover both signs and the byte order: 0x12345678 is saved as 78 56 34 12, and
    // INT32_MIN as 00 00 00 80.
    for (LONG value : {LONG{42}, LONG{-1}, LONG{0x12345678}, LONG{INT32_MIN}}) {
        SCOPED_TRACE(value);
        window.m_nState = value;
        std::vector<BYTE> block = Save(window);
        ASSERT_EQ(block.size(), 4u);
        // Shifting the unsigned copy gives plain bit patterns for negative values too: -1 becomes
        // FF FF FF FF.
        const auto u = static_cast<std::uint32_t>(value);
        EXPECT_EQ(block,
                  (std::vector<BYTE>{static_cast<BYTE>(u), static_cast<BYTE>(u >> 8),
                                     static_cast<BYTE>(u >> 16), static_cast<BYTE>(u >> 24)}));
        // 99 is none of the values in the list, so the comparison below can only pass if Restore
        // really wrote the member.
        window.m_nState = 99;
        EXPECT_TRUE(Restore(window, block));
        EXPECT_EQ(window.m_nState, value);
    }
}

struct BlockCase {
    const char* what;
    std::vector<BYTE> block;
    // When false, the reading must end in end-of-file and value is the 7 set beforehand.
    bool read;
    LONG value;
};

TEST_F(ChannelStateTest, RestoringReadsTheFirstFourBytesOrNothing) {
    // Far larger than the archive's 4096-byte buffer. The filler 0xEE would show in the result if
    // more than the first four bytes, 2A 00 00 00, were used.
    std::vector<BYTE> megabyte(1024 * 1024, 0xEE);
    megabyte[0] = 0x2A;
    megabyte[1] = megabyte[2] = megabyte[3] = 0;
    const std::vector<BlockCase> cases = {
        {"2A 00 00 00", {0x2A, 0, 0, 0}, true, 42},
        {"FF FF FF FF", {0xFF, 0xFF, 0xFF, 0xFF}, true, -1},
        {"eight bytes: the rest is ignored", {1, 0, 0, 0, 5, 0, 0, 0}, true, 1},
        {"one megabyte", megabyte, true, 42},
        {"no bytes", {}, false, 7},
        {"three bytes", {0x2A, 0, 0}, false, 7},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        CChannelWindow window;
        window.m_nState = 7;
        std::vector<BYTE> block = c.block;
        EXPECT_EQ(Restore(window, block), c.read);
        // After a short block the old 7 must still stand; the byte 2A that was available may not
        // leak into it.
        EXPECT_EQ(window.m_nState, c.value);
        EXPECT_EQ(block, c.block); // read in place, never written
    }
}

TEST_F(ChannelStateTest, TheNoDiscPagesResetTheRestoredState) {
    ASSERT_TRUE(OpenChannel());
    std::vector<BYTE> block{0x2A, 0, 0, 0};
    ASSERT_TRUE(Restore(*channel, block));
    EXPECT_EQ(Save(*channel), (std::vector<BYTE>{0x2A, 0, 0, 0}));
    // Ejection shows the no-disc page, which sets the value back to 0, so the next save no longer
    // holds 42.
    channel->OnEjectMedia();
    EXPECT_EQ(Save(*channel), (std::vector<BYTE>{0, 0, 0, 0}));
}

} // namespace
