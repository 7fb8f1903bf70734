// The host interfaces as a host built against the headers lays them out: the slot of every
// method the channel calls, and the interface identifiers.
#include "host/HostSite.h"
#include "host/IHostBanner.h"
#include "host/IHostChannelSelect.h"
#include "host/IHostErrorReport.h"
#include "host/IHostVideoPlayer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

// The table slot of a virtual member function, read from its member-function pointer as the
// Itanium C++ ABI lays it out: the table offset in bytes, plus 1 on most processors; on ARM the
// offset as it is, with the mark for a virtual function in the adjustment's lowest bit.
template <typename MemberFunction> long SlotOf(MemberFunction function) {
    // Mirrors the two words of a member-function pointer, so that they can be read as plain
    // numbers.
    struct Representation {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    };
    // Stops the build on an ABI whose member-function pointers have another size, where the
    // reading below would be meaningless.
    static_assert(sizeof(MemberFunction) == sizeof(Representation));
    Representation r;
    // The language has no cast from a member-function pointer to an integer, so the bytes are
    // copied.
    std::memcpy(&r, &function, sizeof r);
#if defined(__arm__) || defined(__aarch64__)
    // With 8-byte pointers, slot 8 is stored here as ptr 64 and an odd adj. The mark cannot sit in
    // ptr, since an odd function address may mean Thumb code on 32-bit ARM.
    const bool isVirtual = (r.adj & 1) != 0;
    const std::ptrdiff_t offset = r.ptr;
#else
    // With 8-byte pointers, slot 8 is stored as 65: odd, so virtual, and 65 - 1 = 64 is the
    // offset. A function that is not virtual has its address here, which is even.
    const bool isVirtual = (r.ptr & 1) != 0;
    const std::ptrdiff_t offset = r.ptr - 1;
#endif
    // Dividing by the pointer size turns bytes into slots: 64 / 8 = 8, or 32 / 4 = 8 on a 32-bit
    // build. Slot 0 is a real slot, so -1 marks a function that is not virtual and matches no
    // expected value.
    return isVirtual ? static_cast<long>(offset / static_cast<std::ptrdiff_t>(sizeof(void*))) : -1;
}

struct Slot {
    const char* method;
    long expected;
    long actual;
};

void ExpectSlots(const std::initializer_list<Slot>& slots) {
    // EXPECT rather than ASSERT, so one shifted method does not hide the others; the pattern of
    // mismatches shows where a table went wrong.
    for (const Slot& s : slots) {
        EXPECT_EQ(s.actual, s.expected) << s.method;
    }
}

TEST(HostInterfaces, EveryInterfaceStartsWithTheThreeSlotsOfIUnknown) {
    // Each interface is sampled at one of the three slots; the tests below cover the methods after
    // them.
    ExpectSlots({
        {"IHostBanner::QueryInterface", 0, SlotOf(&IHostBanner::QueryInterface)},
        {"IHostVideoPlayer::AddRef", 1, SlotOf(&IHostVideoPlayer::AddRef)},
        {"IHostErrorReport::Release", 2, SlotOf(&IHostErrorReport::Release)},
        {"IHostChannelSelect::Release", 2, SlotOf(&IHostChannelSelect::Release)},
    });
}

TEST(HostInterfaces, TheBannerCallsAreSlotsEightAndNine) {
    // Checking the first and last placeholder pins the whole gap from 3 to 7. Dropping one of the
    // five would move SetBanner to slot 7, and a host would be called at the wrong entry.
    ExpectSlots({
        {"Unused3", 3, SlotOf(&IHostBanner::Unused3)},
        {"Unused7", 7, SlotOf(&IHostBanner::Unused7)},
        {"SetBanner", 8, SlotOf(&IHostBanner::SetBanner)},
        {"ClearBanner", 9, SlotOf(&IHostBanner::ClearBanner)},
    });
}

TEST(HostInterfaces, ThePlayerCallsSitInTheirSlots) {
    // Placeholders separate the four position and size setters, which therefore sit at the even
    // slots 8 to 14. Slots 21 to 26 are a gap of six, checked at both ends, before StopPlayback at
    // 27. The order of declaration in the header is what fixes these numbers.
    ExpectSlots({
        {"Unused3", 3, SlotOf(&IHostVideoPlayer::Unused3)},
        {"Unused7", 7, SlotOf(&IHostVideoPlayer::Unused7)},
        {"SetVideoLeft", 8, SlotOf(&IHostVideoPlayer::SetVideoLeft)},
        {"Unused9", 9, SlotOf(&IHostVideoPlayer::Unused9)},
        {"SetVideoTop", 10, SlotOf(&IHostVideoPlayer::SetVideoTop)},
        {"Unused11", 11, SlotOf(&IHostVideoPlayer::Unused11)},
        {"SetVideoWidth", 12, SlotOf(&IHostVideoPlayer::SetVideoWidth)},
        {"Unused13", 13, SlotOf(&IHostVideoPlayer::Unused13)},
        {"SetVideoHeight", 14, SlotOf(&IHostVideoPlayer::SetVideoHeight)},
        {"Unused15", 15, SlotOf(&IHostVideoPlayer::Unused15)},
        {"SetVideoMode", 16, SlotOf(&IHostVideoPlayer::SetVideoMode)},
        {"SelectSource", 17, SlotOf(&IHostVideoPlayer::SelectSource)},
        {"OpenMedia", 18, SlotOf(&IHostVideoPlayer::OpenMedia)},
        {"PlayTitle", 19, SlotOf(&IHostVideoPlayer::PlayTitle)},
        {"PlayChapter", 20, SlotOf(&IHostVideoPlayer::PlayChapter)},
        {"Unused21", 21, SlotOf(&IHostVideoPlayer::Unused21)},
        {"Unused26", 26, SlotOf(&IHostVideoPlayer::Unused26)},
        {"StopPlayback", 27, SlotOf(&IHostVideoPlayer::StopPlayback)},
    });
}

TEST(HostInterfaces, SelectChannelAndReportErrorAreSlotSeven) {
    ExpectSlots({
        {"IHostChannelSelect::Unused6", 6, SlotOf(&IHostChannelSelect::Unused6)},
        {"SelectChannel", 7, SlotOf(&IHostChannelSelect::SelectChannel)},
        {"IHostErrorReport::Unused6", 6, SlotOf(&IHostErrorReport::Unused6)},
        {"ReportError", 7, SlotOf(&IHostErrorReport::ReportError)},
    });
}

TEST(HostInterfaces, TheArgumentsAreThirtyTwoBitsWideAndTheStringsAutomationStrings) {
    // Slot numbers do not reveal a changed parameter type, so the signatures are compared as
    // types. These checks work at compile time: a mismatch breaks the build, and the test has
    // nothing left to do when run.
    static_assert(std::is_same_v<decltype(&IHostVideoPlayer::SelectSource),
                                 HRESULT (IHostVideoPlayer::*)(LONG, LONG, LONG)>);
    static_assert(std::is_same_v<decltype(&IHostVideoPlayer::OpenMedia),
                                 HRESULT (IHostVideoPlayer::*)(BSTR, HWND)>);
    static_assert(std::is_same_v<decltype(&IHostVideoPlayer::PlayChapter),
                                 HRESULT (IHostVideoPlayer::*)(LONG, LONG, LONG, LONG)>);
    static_assert(std::is_same_v<decltype(&IHostChannelSelect::SelectChannel),
                                 HRESULT (IHostChannelSelect::*)(BSTR)>);
    static_assert(
        std::is_same_v<decltype(&IHostBanner::SetBanner), HRESULT (IHostBanner::*)(LPCSTR)>);
    static_assert(sizeof(LONG) == 4);
    // HostSite has to be another name for IUnknown, not a class derived from it.
    static_assert(std::is_same_v<HostSite, IUnknown>);
}

std::string GuidText(const GUID& g) {
    // The text takes 38 characters, 32 digits, 4 dashes and 2 braces, so with the terminating null
    // it needs 39 of the 40.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

TEST(HostInterfaces, TheIdentifiersAreTheHostsOwn) {
    struct Case {
        const char* name;
        const IID& iid;
        const char* text;
    };
    const Case cases[] = {
        {"IHostBanner", IID_IHostBanner, "{1D410CA0-84E3-11D1-9509-00A0C9925315}"},
        {"IHostVideoPlayer", IID_IHostVideoPlayer, "{065DAF11-2C96-11D1-A2BE-00A024C0EB3C}"},
        {"IHostChannelSelect", IID_IHostChannelSelect, "{8B80E0C0-BB2C-11D2-8FAC-00104B9B38AC}"},
        {"IHostErrorReport", IID_IHostErrorReport, "{EC377380-B5FF-11D1-950C-00A0C9925315}"},
    };
    // Comparing text instead of bytes makes a failure print both identifiers in readable form. The
    // digits are upper case on both sides, as the comparison is exact.
    for (const Case& c : cases) {
        EXPECT_EQ(GuidText(c.iid), c.text) << c.name;
    }
}

} // namespace
