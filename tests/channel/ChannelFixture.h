// A channel window as a host opens one, on the headless backend, in a fresh prefix: the test
// language library as the resource source, an installation at C:\App, a set file beside the
// test program, discs as folders mapped as CD-ROM drives, a host window as the parent, and the
// recording site and player of FakeHost.h.
#pragma once

#include "FakeHost.h"
#include "browser/ChannelCommands.h"
#include "channel/CChannelWindow.h"
#include "framework/CModuleState.h"
#include "framework/CRect.h"
#include "kov/ComPtr.h"
#include "kov/kovplatform.h"
#include "kov/kovwebcontrol.h"
#include "kov/kovwindows.h"
#include "set/CSetFileCodec.h"
#include "support/TempPrefix.h"
#include "winbase.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kovtest {

namespace fs = std::filesystem;

inline constexpr char kMainKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";
inline constexpr char kSetFileName[] = "CHANTEST.SET"; // string 1189 of the test library

// Opens the channel window's protected parts to the tests.
class CTestChannelWindow : public CChannelWindow {
public:
    using CChannelWindow::DrawBitmapSlots;
};

// One title entry of the set file.
struct SetEntry {
    std::string label;
    std::string html;
    std::string banner;
};

// The files of a disc: label (empty: none written), identifier (empty: no disc.id), and
// whether it holds a DVD-Video VIDEO_TS.
struct Disc {
    std::string label;
    std::string id;
    bool dvdVideo = true;
    std::map<std::string, std::string> moreFiles;
};

inline fs::path ExecutableFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

inline std::string DosPathOf(const std::string& unixPath) {
    return kov::UnixToDosPath(unixPath).value_or("");
}

class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kov::PrefixPath();
        m_strings = LoadLibraryA(DosPathOf(KOV_CHANNEL_STRINGS).c_str());
        ASSERT_NE(m_strings, nullptr);
        AfxSetResourceHandle(m_strings);
        SetMainValue("Installed Path", "C:\\App");
        kov::ClearRecordedMessageBoxes();
        kov::SetDesktopRect(RECT{0, 0, 1280, 1024});
        ASSERT_TRUE(
            host.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 800, 600, nullptr, nullptr));
        journal = std::make_shared<HostJournal>();
        site = kov::ComPtr<FakeSite>(new FakeSite(journal));
        player = kov::ComPtr<FakePlayer>(new FakePlayer(journal));
    }

    void TearDown() override {
        channel.reset();
        host.DestroyWindow();
        std::error_code ec;
        fs::remove(SetFilePath(), ec);
        AfxSetResourceHandle(nullptr);
        FreeLibrary(m_strings);
    }

    static fs::path SetFilePath() { return ExecutableFolder() / kSetFileName; }

    // The set file: a channel name, the two pages of no channel and no disc under C:\App\html,
    // and the entries. `extra` goes in front of the entries as it is.
    static void WriteSet(const std::vector<SetEntry>& entries, const std::string& extra = "") {
        std::string plain = "name=Test Channel\nnokov=C:\\App\\html\\nokov.htm\n"
                            "nodvd=C:\\App\\html\\nodvd.htm\n" +
                            extra + "n=" + std::to_string(entries.size()) + "\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string n = std::to_string(i);
            plain += "name_" + n + "=Entry " + n + "\nlabel_" + n + "=" + entries[i].label +
                     "\nhtml_" + n + "=" + entries[i].html + "\nbanner_" + n + "=" +
                     entries[i].banner + "\nver_" + n + "=1\n";
        }
        WritePlainSet(plain);
    }
    static void WritePlainSet(const std::string& plain) {
        std::string bytes;
        std::size_t start = 0;
        while (start < plain.size()) {
            std::size_t end = plain.find('\n', start);
            if (end == std::string::npos) {
                end = plain.size();
            }
            bytes += CSetFileCodec::ScrambleLine(plain.substr(start, end - start), true);
            start = end + 1;
        }
        std::ofstream(SetFilePath(), std::ios::binary | std::ios::trunc) << bytes;
    }

    static void SetMainValue(const char* name, const std::string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void DeleteMainValue(const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, name);
            RegCloseKey(key);
        }
    }

    // A folder on the machine (under the prefix) for drive C:'s files.
    std::string DriveC() const { return prefix.Prefix() + "/drive_c"; }
    std::string WriteOnC(const std::string& relative, const std::string& content) const {
        return TempPrefix::WriteFile(DriveC() + "/" + relative, content);
    }

    // Puts the disc into the CD-ROM drive of that letter (a folder of its own per disc).
    void InsertDisc(char letter, const Disc& disc) {
        const std::string folder = prefix.Scratch() + "/discs/" + std::to_string(++m_discs);
        fs::create_directories(folder);
        if (!disc.label.empty()) {
            TempPrefix::WriteFile(folder + "/.kov-label", disc.label + "\n");
        }
        if (!disc.id.empty()) {
            TempPrefix::WriteFile(folder + "/disc.id", "[Marrowdeck]\nid=" + disc.id + "\n");
        }
        if (disc.dvdVideo) {
            TempPrefix::WriteFile(folder + "/VIDEO_TS/VIDEO_TS.IFO",
                                  "DVDVIDEO-VMG" + std::string(100, '\0'));
        }
        for (const auto& [path, content] : disc.moreFiles) {
            TempPrefix::WriteFile(folder + "/" + path, content);
        }
        kov::UnmapDrive(letter);
        ASSERT_TRUE(kov::MapDrive(letter, folder));
        ASSERT_TRUE(kov::MarkDriveAsCdrom(letter));
    }
    // Leaves the CD-ROM drive of that letter empty.
    void EmptyDrive(char letter) {
        const std::string folder = prefix.Scratch() + "/discs/" + std::to_string(++m_discs);
        fs::create_directories(folder);
        kov::UnmapDrive(letter);
        ASSERT_TRUE(kov::MapDrive(letter, folder));
        ASSERT_TRUE(kov::MarkDriveAsCdrom(letter));
    }

    // Constructs the channel window and creates it as the control does: hidden, a child of the
    // host window, with the site. False when the creation failed.
    template <typename Window = CTestChannelWindow> bool OpenChannel() {
        auto window = std::make_unique<Window>();
        window->m_pHostSite = withSite ? static_cast<IDispatch*>(site.Get()) : nullptr;
        const BOOL created =
            window->Create(nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                           CRect(0, 0, 640, 480), &host, 0);
        channel = std::move(window);
        return created != FALSE;
    }
    // Hands the player over, as VideoInterface does.
    HRESULT GivePlayer() {
        return channel->SetVideoPlayer(static_cast<IHostVideoPlayer*>(player.Get()));
    }

    HWND Control() const {
        return channel->m_browser.m_pBrowser != nullptr
                   ? channel->m_browser.m_pBrowser->GetSafeHwnd()
                   : nullptr;
    }
    // The addresses the pane's control was sent to, in order.
    std::vector<std::string> Navigations() const {
        std::vector<std::string> out;
        for (const std::string& call : kov::WebControlCalls(Control())) {
            if (call.rfind("Navigate ", 0) == 0) {
                const std::size_t end = call.rfind(" flags=");
                out.push_back(call.substr(9, end - 9));
            }
        }
        return out;
    }
    std::string LastNavigation() const {
        const auto all = Navigations();
        return all.empty() ? std::string() : all.back();
    }
    bool BrowserWasStopped() const {
        for (const std::string& call : kov::WebControlCalls(Control())) {
            if (call == "Stop") {
                return true;
            }
        }
        return false;
    }

    // Posts a command to the channel window and handles it, as the pane's posting does.
    void Command(WPARAM code, LPARAM payload = 0) {
        ASSERT_TRUE(channel->PostMessage(WM_CHANNELCMD, code, payload));
        kov::PumpMessages();
    }

    TempPrefix prefix;
    CWnd host;
    std::shared_ptr<HostJournal> journal;
    kov::ComPtr<FakeSite> site;
    kov::ComPtr<FakePlayer> player;
    bool withSite = true;
    std::unique_ptr<CChannelWindow> channel;

private:
    HMODULE m_strings = nullptr;
    int m_discs = 0;
};

} // namespace kovtest
