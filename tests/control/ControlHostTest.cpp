// KOVDVD2.OCX as a host drives it: registered with kovreg, created by ProgID, a channel opened
// in the host's window, its state saved and restored, closed, released and unregistered.
#include "ControlHost.h"
#include "framework/CModuleStateScope.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace kovtest {
namespace {

using ControlHostTest = ControlHost;

// Whether the process has that shared object loaded (it is not loaded by asking).
bool IsLoaded(const std::string& unixPath) {
    // RTLD_NOLOAD gives a handle if the object is already resident and null if it is not, but a
    // handle it does give holds a reference.
    void* handle = dlopen(unixPath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    // Gives back the reference that dlopen took. Kept, it would hold the library in the process,
    // and a later check that a channel has let go of it would fail.
    dlclose(handle);
    return true;
}

TEST_F(ControlHostTest, AHostOpensTheChannelAndLeavesTheRegistryAsItWas) {
    WriteNeighbours();
    const std::string before = ExportClassesRoot();
    // Without this, two failed exports would be equal strings and the comparison at the end would
    // pass.
    ASSERT_NE(before, "(export failed)");
    CreateControl();
    ASSERT_NE(channel.Get(), nullptr);

    char progId[64];
    // The buffer starts with no zero in it, so the string comparison holds just when GetStringID
    // writes the terminator itself: 21 characters and a zero, 22 of the 64 bytes.
    std::memset(progId, 'x', sizeof progId);
    EXPECT_EQ(channel->GetStringID(progId), S_OK);
    EXPECT_STREQ(progId, "KOVDVD2.Kovdvd2Ctrl.1");
    EXPECT_EQ(std::strlen(progId), 21u);

    CreateHostWindow();
    ASSERT_EQ(Open(10, 20, 640, 480), S_OK);
    EXPECT_TRUE(kov::RecordedMessageBoxes().empty());
    const HWND window = ChannelWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    const std::vector<std::string> pages = Navigations();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back(), InstalledPath() + "html\\crossing.htm");
    ASSERT_FALSE(journal->calls.empty());
    EXPECT_EQ(journal->calls.front(), "SetBanner " + InstalledPath() + "banners\\crossing.bmp");

    EXPECT_EQ(channel->ShowChannel(SW_SHOW), S_OK);
    EXPECT_TRUE(IsWindowVisible(window));

    OLE_HANDLE block = 0;
    DWORD size = 99;
    ASSERT_EQ(channel->GetState(&block, &size), S_OK);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(block), "\0\0\0\0", 4), 0);
    // The block is the caller's to release with free. The next GetState overwrites the variable,
    // so the old block has to go first.
    std::free(reinterpret_cast<void*>(block));

    unsigned char saved[4] = {0x2A, 0, 0, 0};
    // The state crosses the interface as an integer that holds an address, so the array must live
    // until the call returns, and OLE_HANDLE must be wide enough for a pointer or the cast does
    // not compile.
    ASSERT_EQ(channel->SetState(reinterpret_cast<OLE_HANDLE>(saved), 4), S_OK);
    ASSERT_EQ(channel->GetState(&block, &size), S_OK);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(block), saved, 4), 0);
    // The block handed back is read as it is.
    EXPECT_EQ(channel->SetState(block, size), S_OK);
    std::free(reinterpret_cast<void*>(block));

    // S_FALSE is the result of closing both here and with no channel open. It counts as success in
    // SUCCEEDED, so the exact value is compared.
    EXPECT_EQ(channel->CloseChannel(), S_FALSE);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(WindowsAfterHost().empty());
    // The control has to be released before DllCanUnloadNow is asked, since a module with a living
    // object answers S_FALSE.
    channel.Reset();

    // Takes a reference on the module for the time of the call below; FreeLibrary gives it back.
    HMODULE module = LoadLibraryA(DosPathOf(KOV_OCX_PATH).c_str());
    ASSERT_NE(module, nullptr);
    const auto canUnload =
        reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
    FreeLibrary(module);

    ASSERT_EQ(Kovreg({"unregister", KOV_OCX_PATH}).status, 0);
    EXPECT_EQ(ExportClassesRoot(), before);
}

TEST_F(ControlHostTest, MethodsBeforeOpenChannelDoNothing) {
    CreateControl();
    EXPECT_EQ(channel->ShowChannel(SW_SHOW), S_OK);
    EXPECT_EQ(channel->InsertMedia(), S_OK);
    EXPECT_EQ(channel->EjectMedia(), S_OK);
    EXPECT_EQ(channel->VideoInterface(static_cast<IDispatch*>(site.Get())), S_FALSE);
    EXPECT_EQ(channel->CloseChannel(), S_FALSE);
    // Both start nonzero, so the zeros below are written by GetState: without a channel it gives
    // no block, and there is nothing to free.
    OLE_HANDLE block = 1;
    DWORD size = 7;
    EXPECT_EQ(channel->GetState(&block, &size), S_OK);
    EXPECT_EQ(block, 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(channel->SetState(0, 0), S_OK);
    unsigned char bytes[4] = {1, 0, 0, 0};
    EXPECT_EQ(channel->SetState(reinterpret_cast<OLE_HANDLE>(bytes), 4), S_OK);
}

TEST_F(ControlHostTest, InvokeWithTheOpenChannelDispidOpensNothing) {
    CreateControl();
    CreateHostWindow();
    DISPPARAMS none{};
    VARIANT result{};
    EXPECT_NE(channel->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_TRUE(WindowsAfterHost().empty());
}

TEST_F(ControlHostTest, OnlyTheLow16BitsOfTheCoordinatesCount) {
    struct Case {
        DWORD x, y, cx, cy;
        RECT expected; // the platform makes a negative size 0
    };
    // The low 16 bits are taken as a signed number. 0x00010005 becomes 5, and 5 + 100 gives the
    // right edge 105; 0xFFFE becomes -2, and -2 + 20 gives 18. The sizes 0xFFFF and 0x0001FFFE
    // become -1 and -2, which end as 0, so right and bottom stay at 30 and 40.
    const Case cases[] = {
        {0x00010005, 0xFFFF0007, 100, 50, {5, 7, 105, 57}},
        {30, 40, 0xFFFF, 0x0001FFFE, {30, 40, 30, 40}},
        {0xFFFE, 0, 20, 20, {-2, 0, 18, 20}},
    };
    CreateControl();
    CreateHostWindow();
    for (const Case& c : cases) {
        ASSERT_EQ(Open(c.x, c.y, c.cx, c.cy), S_OK);
        RECT rect{};
        GetWindowRect(ChannelWindow(), &rect);
        EXPECT_EQ(rect.left, c.expected.left) << std::hex << c.x;
        EXPECT_EQ(rect.top, c.expected.top) << std::hex << c.y;
        EXPECT_EQ(rect.right, c.expected.right) << std::hex << c.cx;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << std::hex << c.cy;
        channel->CloseChannel();
    }
}

// OpenChannel on an open channel replaces it: the first window goes, and closing leaves
// nothing of either.
TEST_F(ControlHostTest, OpeningAgainReplacesTheOpenChannel) {
    const std::string german = std::string(KOV_MODULE_DIR) + "/kovlande.dll";
    CreateControl();
    CreateHostWindow();
    const int before = kov::WindowCount();
    // The language is read when a channel opens, so LANG is set before. The second opening needs
    // another language: with German again, the library would be in use once more and its release
    // could not be seen.
    setenv("LANG", "de_DE.UTF-8", 1);
    ASSERT_EQ(Open(), S_OK);
    const HWND first = ChannelWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(IsLoaded(german));
    const int windowsOfAChannel = kov::WindowCount() - before;
    setenv("LANG", "en_US.UTF-8", 1);
    ASSERT_EQ(Open(10, 20, 100, 50), S_OK);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsLoaded(german)) << "the first channel's library is let go";
    EXPECT_EQ(kov::WindowCount() - before, windowsOfAChannel);
    RECT rect{};
    GetWindowRect(ChannelWindow(), &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(channel->CloseChannel(), S_FALSE);
    EXPECT_EQ(kov::WindowCount(), before);
    EXPECT_TRUE(WindowsAfterHost().empty());
}

TEST_F(ControlHostTest, StateBlocksAreReadAsFourLittleEndianBytes) {
    struct Case {
        std::vector<unsigned char> block;
        HRESULT result;
        std::vector<unsigned char> savedAfter;
    };
    // Four bytes are taken and the rest is ignored: {1, 0, 0, 0, 5, 0, 0, 0} saves as {1, 0, 0,
    // 0}. Fewer than four, or none, are refused.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, S_OK, {0xFF, 0xFF, 0xFF, 0xFF}},
        {{1, 0, 0, 0, 5, 0, 0, 0}, S_OK, {1, 0, 0, 0}},
        {{0x2A, 0, 0}, S_FALSE, {0x11, 0, 0, 0}}, // too short: unchanged
        {{}, S_FALSE, {0x11, 0, 0, 0}},
    };
    CreateControl();
    CreateHostWindow();
    ASSERT_EQ(Open(), S_OK);
    for (const Case& c : cases) {
        // Set anew for each case, so that a refused block shows as 0x11 still in place and not as
        // what the case before had left.
        unsigned char start[4] = {0x11, 0, 0, 0};
        ASSERT_EQ(channel->SetState(reinterpret_cast<OLE_HANDLE>(start), 4), S_OK);
        std::vector<unsigned char> copy = c.block;
        EXPECT_EQ(channel->SetState(reinterpret_cast<OLE_HANDLE>(copy.data()),
                                    static_cast<DWORD>(copy.size())),
                  c.result);
        EXPECT_EQ(copy, c.block) << "the host's block is never written";
        OLE_HANDLE block = 0;
        DWORD size = 0;
        ASSERT_EQ(channel->GetState(&block, &size), S_OK);
        const auto* bytes = reinterpret_cast<const unsigned char*>(block);
        EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size), c.savedAfter);
        std::free(reinterpret_cast<void*>(block));
    }
    channel->CloseChannel(); // the host's to do: releasing the control leaves the window
}

TEST_F(ControlHostTest, BadInputGetsAFailureResult) {
    CreateControl();
    CreateHostWindow();
    // A handle that names no window: the window is not made.
    EXPECT_EQ(channel->OpenChannel(0x7FFFFFF0, 0, 0, 10, 10, nullptr), static_cast<HRESULT>(-1));
    EXPECT_TRUE(WindowsAfterHost().empty());
    EXPECT_EQ(channel->CloseChannel(), S_FALSE);
    ASSERT_EQ(Open(), S_OK);
    EXPECT_EQ(channel->SetState(0, 4), S_FALSE);
    EXPECT_EQ(channel->GetState(nullptr, nullptr), S_FALSE);
    EXPECT_EQ(channel->GetStringID(nullptr), E_POINTER);
    channel->CloseChannel();
}

TEST_F(ControlHostTest, GetStringIdOfAnUnregisteredClassGivesTheLookupsResult) {
    CreateControl();
    // The object must exist first: an unregistered class cannot be created by its ProgID, but a
    // living control can still be asked. GetStringID looks the ProgID up at the time of the call.
    ASSERT_EQ(Kovreg({"unregister", KOV_OCX_PATH}).status, 0);
    char progId[64] = "untouched";
    LPOLESTR unused = nullptr;
    // The test makes the same lookup itself, so the expected result is the platform's own code and
    // not one fixed here.
    const HRESULT lookup = ProgIDFromCLSID(CLSID_Kovdvd2, &unused);
    ASSERT_TRUE(FAILED(lookup));
    EXPECT_EQ(channel->GetStringID(progId), lookup);
    EXPECT_STREQ(progId, "untouched");
}

// A play command runs when the host pumps its queue, outside any IChannel call and with the
// host's own module state current: its message still comes from the language library.
TEST_F(ControlHostTest, APostedPlayCommandTakesItsMessageFromTheLanguageLibrary) {
    struct Case {
        const char* lang;
        const char* text;
        const char* caption;
    };
    // The German text is in single bytes: \xF6 and \xFC are the two umlauts. The literal is broken
    // after each of them because a hex escape runs on through the hex digits that follow, and
    // would swallow the "ff" of "ffnet" and the "fe" of "fen".
    const Case cases[] = {
        {"en_US.UTF-8",
         "The video cannot be opened. Make sure that a DVD-Video disc is in the drive and try "
         "again.",
         "Playback Error"},
        {"de_DE.UTF-8",
         "Das Video kann nicht ge\xF6"
         "ffnet werden. Pr\xFC"
         "fen Sie, ob eine DVD-Video im "
         "Laufwerk liegt, und versuchen Sie es erneut.",
         "Fehler bei der Wiedergabe"},
    };
    CreateControl();
    CreateHostWindow();
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        ASSERT_EQ(Open(), S_OK) << c.lang;
        kov::ComPtr<FakePlayer> player(new FakePlayer(journal));
        // Makes opening the medium fail, which is what brings up the message.
        player->openMediaResult = E_FAIL;
        ASSERT_EQ(channel->VideoInterface(static_cast<IHostVideoPlayer*>(player.Get())), S_OK);
        const HWND pane = WebControlWindow();
        ASSERT_NE(pane, nullptr);
        kov::ClearRecordedMessageBoxes();
        {
            // Makes the executable's state current until the block ends, so the link and the
            // pumping must both stay inside. A string sought through the current state would be
            // looked for in the executable.
            CModuleState hostState(GetModuleHandleA(nullptr));
            AFX_MANAGE_STATE(&hostState);
            kov::WebControlFollowLink(pane, "http://kov_playvideo?type=0;f=DVDVideo;title=2");
            kov::PumpMessages();
            EXPECT_EQ(AfxGetModuleState(), &hostState) << "the host's state is put back";
        }
        const auto boxes = kov::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.lang;
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].owner, ChannelWindow());
        channel->CloseChannel();
    }
}

// The language library of the system's language, else the English one, else the message.
TEST_F(ControlHostTest, TheLanguageLibraryFollowsTheSystemLanguage) {
    struct Case {
        const char* lang;
        std::vector<std::string> libraries;
        bool opens;
    };
    // A German system with just the English library falls back to it, but an English system with
    // just the German one fails: the fallback goes one way.
    const Case cases[] = {
        {"de_DE.UTF-8", {"kovlande.dll", "kovlanen.dll"}, true},
        {"de_DE.UTF-8", {"kovlande.dll"}, true},
        {"de_DE.UTF-8", {"kovlanen.dll"}, true},
        {"en_US.UTF-8", {"kovlande.dll"}, false},
        {"fr_FR.UTF-8", {}, false},
    };
    CreateControl();
    CreateHostWindow();
    for (const Case& c : cases) {
        // Libraries left from the case before would otherwise be found: the third case, meant to
        // have just the English one, would open with the German one of the second.
        std::filesystem::remove_all(prefix.Scratch() + "/install");
        const std::string installed = InstallationWith(c.libraries);
        SetMainValue("Installed Path", installed);
        setenv("LANG", c.lang, 1);
        kov::ClearRecordedMessageBoxes();
        const HRESULT result = Open();
        const auto boxes = kov::RecordedMessageBoxes();
        if (c.opens) {
            EXPECT_EQ(result, S_OK) << c.lang << " " << c.libraries.size();
            EXPECT_TRUE(boxes.empty());
            EXPECT_NE(ChannelWindow(), nullptr);
        } else {
            EXPECT_EQ(result, static_cast<HRESULT>(0xFFFFFFFF)) << c.lang;
            EXPECT_EQ(ChannelWindow(), nullptr);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].owner, nullptr);
            EXPECT_EQ(boxes[0].text, "Unable to Load the Marrowdeck Language file " + installed +
                                         "\\kovlanen.dll. Please Reinstall Marrowdeck.");
            EXPECT_EQ(boxes[0].caption, "Installation Error");
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
        }
        channel->CloseChannel();
    }
}

TEST_F(ControlHostTest, WithoutAnInstalledPathTheMessageNamesTheRootLibrary) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, "Installed Path");
    RegCloseKey(key);
    CreateControl();
    CreateHostWindow();
    EXPECT_EQ(Open(), static_cast<HRESULT>(0xFFFFFFFF));
    const auto boxes = kov::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // An absent value counts as an empty path, so the text before the backslash is empty and the
    // file name stands at the root.
    EXPECT_EQ(boxes[0].text, "Unable to Load the Marrowdeck Language file \\kovlanen.dll. "
                             "Please Reinstall Marrowdeck.");
}

} // namespace
} // namespace kovtest
