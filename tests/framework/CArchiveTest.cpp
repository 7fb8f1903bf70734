// CArchive over memory files and files on disk: the bytes values become, round trips across
// buffer boundaries, the saved-state blocks of every awkward size, and the errors of misuse.
#include "framework/CArchive.h"
#include "framework/CMemFile.h"
#include "framework/CMemoryException.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// What a storing archive over a growing memory file leaves in it, through Detach; the block is
// freed here, so LeakSanitizer catches a block the file also kept.
Bytes Stored(const std::function<void(CArchive&)>& write, int bufferSize = 4096) {
    // The argument is the step by which the file's block grows.
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, bufferSize);
    write(ar);
    // Closing moves what is still buffered into the file. Without it the length read next would
    // lack those bytes.
    ar.Close();
    // Taken before Detach, while the file still holds the block.
    const auto length = static_cast<std::size_t>(file.GetLength());
    BYTE* block = file.Detach();
    Bytes bytes(block, block + length);
    std::free(block);
    return bytes;
}

// The archive exception's cause that running the step raises, or -1 for none.
int ArchiveCause(const std::function<void()>& step) {
    // MFC-style exceptions are thrown as pointers and freed with Delete, so the cause is copied
    // out first. Exceptions of other types pass through and fail the calling test.
    try {
        step();
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

TEST(ArchiveBytes, ValuesAreStoredLittleEndianAndLoadBackTheSame) {
    struct Case {
        const char* name;
        std::function<void(CArchive&)> store;
        Bytes bytes;
        std::function<bool(CArchive&)> loadsBack;
    };
    // The braces fix the type and so the operator that is chosen. SHORT -2 is 0xFFFE and is stored
    // as FE FF; the negative int64 is 0xFEFDFCFBFAF9F8F8 in two's complement, stored from its low
    // byte F8 upwards.
    const Case cases[] = {
        {"BYTE",
         [](CArchive& ar) { ar << BYTE{0xAB}; },
         {0xAB},
         [](CArchive& ar) {
             // The loaders start from 0, which none of the cases expects, so a load that leaves
             // its variable untouched fails.
             BYTE v = 0;
             ar >> v;
             return v == 0xAB;
         }},
        {"WORD",
         [](CArchive& ar) { ar << WORD{0x1234}; },
         {0x34, 0x12},
         [](CArchive& ar) {
             WORD v = 0;
             ar >> v;
             return v == 0x1234;
         }},
        {"SHORT",
         [](CArchive& ar) { ar << SHORT{-2}; },
         {0xFE, 0xFF},
         [](CArchive& ar) {
             SHORT v = 0;
             ar >> v;
             return v == -2;
         }},
        {"LONG 42",
         [](CArchive& ar) { ar << LONG{42}; },
         {0x2A, 0, 0, 0},
         [](CArchive& ar) {
             LONG v = 0;
             ar >> v;
             return v == 42;
         }},
        {"LONG -1",
         [](CArchive& ar) { ar << LONG{-1}; },
         {0xFF, 0xFF, 0xFF, 0xFF},
         [](CArchive& ar) {
             LONG v = 0;
             ar >> v;
             return v == -1;
         }},
        {"LONG min",
         [](CArchive& ar) { ar << LONG{INT32_MIN}; },
         {0, 0, 0, 0x80},
         [](CArchive& ar) {
             LONG v = 0;
             ar >> v;
             return v == INT32_MIN;
         }},
        {"DWORD",
         [](CArchive& ar) { ar << DWORD{0x01020304}; },
         {4, 3, 2, 1},
         [](CArchive& ar) {
             DWORD v = 0;
             ar >> v;
             return v == 0x01020304;
         }},
        {"int64",
         [](CArchive& ar) { ar << std::int64_t{-0x0102030405060708}; },
         {0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE},
         [](CArchive& ar) {
             std::int64_t v = 0;
             ar >> v;
             return v == -0x0102030405060708;
         }},
        {"uint64",
         [](CArchive& ar) { ar << std::uint64_t{0x8877665544332211}; },
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
         [](CArchive& ar) {
             std::uint64_t v = 0;
             ar >> v;
             return v == 0x8877665544332211;
         }},
    };
    for (const Case& c : cases) {
        Bytes bytes = Stored(c.store);
        EXPECT_EQ(bytes, c.bytes) << c.name;
        // The file works directly on the vector's memory, so the vector must outlive it and must
        // not be resized meanwhile.
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        EXPECT_TRUE(c.loadsBack(ar)) << c.name;
    }
}

TEST(ArchiveBuffer, ValuesCrossingBufferBoundariesRoundTrip) {
    // Odd sizes leave part of a value at the end of a buffer: the archive must carry it over.
    auto write = [](CArchive& ar) {
        // A record takes 1 + 4 + 2 + 8 = 15 bytes, so 300 of them make 4500 and overrun even the
        // 4096-byte buffer.
        for (LONG i = 0; i < 300; ++i) {
            ar << static_cast<BYTE>(i) << static_cast<LONG>(i * 1000003) << static_cast<WORD>(i);
            // From i = 256 on the product wraps modulo 2^64, which is well defined for unsigned
            // values. The loading side computes the same expression.
            ar << static_cast<std::uint64_t>(i) * 0x0101010101010101u;
        }
    };
    const Bytes reference = Stored(write);
    ASSERT_EQ(reference.size(), 300u * 15);
    // With 17 bytes, the second record's BYTE ends at offset 16 and its LONG has a single byte
    // left in the buffer.
    for (int storeSize : {CArchive::kMinBufferSize, 17, 23, 4096}) {
        EXPECT_EQ(Stored(write, storeSize), reference) << "store buffer " << storeSize;
    }
    // A requested size of 1 is smaller than every value but the BYTE, and loading must still work.
    for (int loadSize : {1, CArchive::kMinBufferSize, 17, 23, 4096}) {
        Bytes bytes = reference;
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load, loadSize);
        // Stops at the first mismatch, so a bad buffer size gives one report instead of hundreds.
        bool same = true;
        for (LONG i = 0; i < 300 && same; ++i) {
            BYTE b = 0;
            LONG l = 0;
            WORD w = 0;
            std::uint64_t q = 0;
            ar >> b >> l >> w >> q;
            same = b == static_cast<BYTE>(i) && l == i * 1000003 && w == static_cast<WORD>(i) &&
                   q == static_cast<std::uint64_t>(i) * 0x0101010101010101u;
        }
        EXPECT_TRUE(same) << "load buffer " << loadSize;
        BYTE extra = 0;
        // All 4500 bytes are used up by now, so one more must raise the end-of-file error. This
        // also catches a loader that consumed too few bytes.
        EXPECT_EQ(ArchiveCause([&] { ar >> extra; }), CArchiveException::endOfFile);
    }
}

TEST(ArchiveBuffer, StoredBytesReachTheFileOnlyWhenTheBufferIsHandedOver) {
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 16);
    // Twelve of the sixteen buffer bytes are in use, so the file has seen nothing yet.
    ar << LONG{1} << LONG{2} << LONG{3};
    EXPECT_EQ(file.GetLength(), 0u);
    ar << LONG{4} << LONG{5}; // the fifth value no longer fits: the first sixteen bytes go out
    EXPECT_EQ(file.GetLength(), 16u);
    ar.Flush();
    // The fifth value was waiting alone in the buffer: 16 + 4 = 20.
    EXPECT_EQ(file.GetLength(), 20u);
    ar.Close();
    // Close lets go of the file, but the file object itself stays open and usable.
    EXPECT_EQ(ar.GetFile(), nullptr);
}

TEST(ArchiveBuffer, RawBytesLongerThanTheBufferRoundTrip) {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        // The alphabet's 26 letters do not divide 64 evenly, so a buffer-sized piece that is lost,
        // repeated or moved changes the text.
        text += static_cast<char>('a' + i % 26);
    }
    Bytes bytes = Stored(
        [&](CArchive& ar) {
            // The two bytes in front make the long write start on a partly filled buffer.
            ar << WORD{7};
            ar.Write(text.data(), static_cast<UINT>(text.size()));
        },
        64);
    ASSERT_EQ(bytes.size(), text.size() + 2);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, 64);
    WORD w = 0;
    ar >> w;
    std::string back(text.size() + 10, '\0');
    // Asks for ten bytes more than there are. Read reports the shorter count, where the >>
    // operators raise endOfFile.
    EXPECT_EQ(ar.Read(back.data(), static_cast<UINT>(back.size())), text.size());
    // The ten unused zeros at the end would otherwise make the comparison fail.
    back.resize(text.size());
    EXPECT_EQ(w, 7);
    EXPECT_EQ(back, text);
}

// The channel's saved state: a 32-bit value read from the host's block in place.
TEST(ArchiveStateBlock, A32BitValueIsReadFromBlocksOfEverySize) {
    struct Case {
        const char* name;
        Bytes block;
        int cause; // -1: the value is read
        LONG value;
    };
    // The first four bytes give 0x12345678 in little-endian order. The 0xEE filler would show if
    // the value were taken from anywhere else in the block.
    Bytes big(1024 * 1024, 0xEE);
    big[0] = 0x78;
    big[1] = 0x56;
    big[2] = 0x34;
    big[3] = 0x12;
    const Case cases[] = {
        {"0 bytes", {}, CArchiveException::endOfFile, 99},
        {"3 bytes", {0x2A, 0, 0}, CArchiveException::endOfFile, 99},
        {"4 bytes", {0x2A, 0, 0, 0}, -1, 42},
        {"-1", {0xFF, 0xFF, 0xFF, 0xFF}, -1, -1},
        {"8 bytes", {1, 0, 0, 0, 5, 0, 0, 0}, -1, 1},
        {"1 MB", big, -1, 0x12345678},
    };
    for (const Case& c : cases) {
        Bytes block = c.block;
        // Kept to prove that loading leaves the caller's block unchanged, since the file works on
        // that memory in place.
        const Bytes before = block;
        CMemFile file(1024);
        // The last argument is the growth step; 0 makes the block fixed in size.
        file.Attach(block.empty() ? nullptr : block.data(), static_cast<UINT>(block.size()), 0);
        CArchive ar(&file, CArchive::load, 4096);
        // A failed load must leave the variable alone, so the cases that end in endOfFile expect
        // this 99 again, even with three of four bytes present.
        LONG value = 99;
        EXPECT_EQ(ArchiveCause([&] { ar >> value; }), c.cause) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        // Closed before the comparison, so that anything Close does to the block is covered too.
        ar.Close();
        EXPECT_EQ(block, before) << c.name << ": the block was written";
    }
}

TEST(ArchiveStateBlock, ANullBlockWithASizeReadsAsEmpty) {
    CMemFile file(1024);
    // The size claims four bytes that do not exist. Trusting it would mean reading through a null
    // pointer, so the file has to count as empty.
    file.Attach(nullptr, 4, 0);
    CArchive ar(&file, CArchive::load, 4096);
    LONG value = 7;
    EXPECT_EQ(ArchiveCause([&] { ar >> value; }), CArchiveException::endOfFile);
    EXPECT_EQ(value, 7);
}

TEST(ArchiveStateBlock, AStoredValueIsAFourByteBlockInA1024ByteAllocation) {
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 4096);
    ar << LONG{0x2A};
    ar.Close();
    // Fatal on purpose: the lines below read four bytes from the block and must not run on a
    // shorter one.
    ASSERT_EQ(file.GetLength(), 4u);
    BYTE* block = file.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Bytes(block, block + 4), (Bytes{0x2A, 0, 0, 0}));
    block[1023] = 1; // the whole first step is the caller's; AddressSanitizer checks the bound
    std::free(block);
}

TEST(ArchiveStateBlock, StoreThenLoadGivesBackTheValue) {
    // The two extremes and -1 exercise the sign bit and all four bytes.
    for (LONG value : {0, 42, -1, INT32_MAX, INT32_MIN}) {
        Bytes bytes = Stored([&](CArchive& ar) { ar << value; });
        CMemFile file;
        file.Attach(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        LONG back = 0;
        ar >> back;
        EXPECT_EQ(back, value);
    }
}

TEST(ArchiveStateBlock, ClosingALoadingArchiveLeavesTheFileJustAfterWhatWasRead) {
    Bytes block(10000, 0);
    CMemFile file(block.data(), static_cast<UINT>(block.size()));
    CArchive ar(&file, CArchive::load, 4096);
    LONG value = 0;
    ar >> value;
    // One full buffer of the 10000 bytes was fetched, though the value needed only four.
    EXPECT_EQ(file.GetPosition(), 4096u); // read a buffer ahead
    ar.Close();
    // Close moves the position back over the 4092 unread bytes: 4096 - 4092 = 4. Whoever reads the
    // file next can carry on from there.
    EXPECT_EQ(file.GetPosition(), 4u);
}

TEST(ArchiveStateBlock, AStoreThatCannotGrowItsFileRaisesAMemoryErrorOnClose) {
    // A fixed block of 2 bytes cannot take a 4-byte value.
    BYTE block[2] = {};
    CMemFile file(block, sizeof block, 0);
    bool raised = false;
    {
        CArchive ar(&file, CArchive::store, 4096);
        // Raises nothing yet, because the value only goes into the archive's buffer. The file is
        // first asked to grow in Close.
        ar << LONG{5};
        try {
            ar.Close();
        } catch (CMemoryException* e) {
            raised = true;
            e->Delete();
        }
        // The destructor tries again; it must not let the error out.
    }
    EXPECT_TRUE(raised);
    // The write is all or nothing: had the first two bytes been copied before the failure, this
    // one would be 5.
    EXPECT_EQ(block[0], 0);
}

TEST(ArchiveLifetime, TheDestructorWritesWhatIsBufferedUnlessToldNotTo) {
    struct Case {
        UINT mode;
        std::uint64_t length;
    };
    // The flag is combined with the mode. With it, the four buffered bytes are dropped instead of
    // being written.
    for (const Case& c :
         {Case{CArchive::store, 4}, Case{CArchive::store | CArchive::bNoFlushOnDelete, 0}}) {
        CMemFile file(1024);
        {
            // The inner scope ends the archive's life before the length is checked, with no call
            // to Close.
            CArchive ar(&file, c.mode);
            ar << DWORD{1};
        }
        EXPECT_EQ(file.GetLength(), c.length) << "mode " << c.mode;
    }
}

TEST(ArchiveMisuse, EachDirectionRefusesTheOtherAndAClosedArchiveRefusesBoth) {
    BYTE block[8] = {};
    CMemFile loadFile(block, sizeof block);
    CMemFile storeFile;
    CArchive loading(&loadFile, CArchive::load);
    CArchive storing(&storeFile, CArchive::store);
    // Shares its file with the storing archive, so the single length check at the end covers both.
    CArchive closed(&storeFile, CArchive::store);
    closed.Close();
    EXPECT_TRUE(loading.IsLoading());
    EXPECT_FALSE(loading.IsStoring());
    EXPECT_TRUE(storing.IsStoring());
    struct Case {
        const char* name;
        std::function<void()> step;
        int cause;
    };
    // The steps capture these by reference and run later, in the loop, so they are declared
    // outside it.
    LONG value = 0;
    char byte = 0;
    // A closed archive reports generic, not a wrong direction, although it was opened for storing.
    // Closing it again raises no archive error.
    const Case cases[] = {
        {"store to a loading archive", [&] { loading << LONG{1}; }, CArchiveException::readOnly},
        {"write to a loading archive", [&] { loading.Write("x", 1); }, CArchiveException::readOnly},
        {"load from a storing archive", [&] { storing >> value; }, CArchiveException::writeOnly},
        {"read from a storing archive", [&] { storing.Read(&byte, 1); },
         CArchiveException::writeOnly},
        {"store after Close", [&] { closed << LONG{1}; }, CArchiveException::generic},
        {"flush after Close", [&] { closed.Flush(); }, CArchiveException::generic},
        {"close twice", [&] { closed.Close(); }, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArchiveCause(c.step), c.cause) << c.name;
    }
    EXPECT_EQ(storeFile.GetLength(), 0u);
}

// An archive reads a file on disk as it reads a memory file, and cannot write one opened for
// reading.
TEST(ArchiveOnDisk, AFileOpenedForReadingLoadsAndRefusesToStore) {
    kovtest::TempPrefix tmp;
    // The length is given explicitly because the text contains zero bytes; without it the string
    // would end after the first character. The file holds the LONG 42 followed by the WORD 7.
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/state.bin",
                                   std::string("\x2A\x00\x00\x00\x07\x00", 6));
    CFile file;
    // The prefix's drive_c directory is what the program sees as drive C.
    ASSERT_TRUE(file.Open("C:\\state.bin", CFile::modeRead));
    {
        CArchive ar(&file, CArchive::load);
        LONG value = 0;
        ar >> value;
        EXPECT_EQ(value, 42);
    }
    EXPECT_EQ(file.GetPosition(), 4u); // closing gave back the bytes read ahead
    WORD rest = 0;
    {
        // A second archive on the same file finds the WORD only because the first one restored the
        // position.
        CArchive ar(&file, CArchive::load);
        ar >> rest;
    }
    EXPECT_EQ(rest, 7);

    CArchive ar(&file, CArchive::store);
    // Neither creating the archive nor storing into it touches the disk, so the refusal comes only
    // when Close writes the buffer.
    ar << LONG{1};
    try {
        ar.Close();
        ADD_FAILURE() << "a file opened for reading took a write";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::accessDenied);
        e->Delete();
    }
    // Lets go of the file and the pending bytes, so that the destructor does not try the refused
    // write again.
    ar.Abort();
}

// Objects serialize themselves through the archive that CObject::Serialize is given.
class Counter : public CObject {
public:
    void Serialize(CArchive& ar) override {
        // One method serves both directions, so fields must be loaded in the order in which they
        // are stored.
        if (ar.IsStoring()) {
            ar << m_nCount;
        } else {
            ar >> m_nCount;
        }
    }
    LONG m_nCount = 0;
};

// Has no Serialize of its own, so calls reach the one in CObject.
class Silent : public CObject {};

TEST(ArchiveObjects, SerializeIsReachedThroughCObjectAndTheBaseWritesNothing) {
    Counter counter;
    counter.m_nCount = 0x0BADF00D;
    Silent silent;
    Bytes bytes = Stored([&](CArchive& ar) {
        // Goes first, so any byte the base wrote would shift the counter's four and fail the
        // comparison.
        static_cast<CObject&>(silent).Serialize(ar);
        static_cast<CObject&>(counter).Serialize(ar);
    });
    EXPECT_EQ(bytes, (Bytes{0x0D, 0xF0, 0xAD, 0x0B}));
    Counter back;
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    // Called through the base reference, so it is virtual dispatch that reaches Counter's version,
    // this time loading.
    static_cast<CObject&>(back).Serialize(ar);
    EXPECT_EQ(back.m_nCount, 0x0BADF00D);
}

} // namespace
