// A host of KOVDVD2.OCX on the headless backend, in a fresh prefix: it registers the built
// module with kovreg, creates the control by its ProgID, hands it a recording site and a host
// window, and finds the windows the channel made (window handles count up from the host's).
#pragma once

#include "channel/FakeHost.h"
#include "combaseapi.h"
#include "control/IChannel.h"
#include "control/Kovdvd2Ids.h"
#include "framework/CWnd.h"
#include "kov/ComPtr.h"
#include "kov/kovplatform.h"
#include "kov/kovregistry.h"
#include "kov/kovwebcontrol.h"
#include "kov/kovwindows.h"
#include "support/TempPrefix.h"
#include "tools/RunProgram.h"
#include "winbase.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kovtest {

inline constexpr char kMainKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";

inline std::string DosPathOf(const std::string& unixPath) {
    return kov::UnixToDosPath(unixPath).value_or("");
}

class ControlHost : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "en_US.UTF-8", 1);
        kov::PrefixPath();
        kov::ClearRecordedMessageBoxes();
        // The demo set's "{i}html\..." takes the path with its closing backslash.
        SetMainValue("Installed Path", InstalledPath());
        InsertDisc("HARBOUR_1");
        journal = std::make_shared<HostJournal>();
        site = kov::ComPtr<FakeSite>(new FakeSite(journal));
    }
    void TearDown() override {
        channel.Reset();
        if (host.GetSafeHwnd() != nullptr) {
            host.DestroyWindow();
        }
        unsetenv("LANG");
    }

    static std::string InstalledPath() { return DosPathOf(KOV_MODULE_DIR) + "\\"; }

    // Keys beside the component's in each tree its registration writes to (a machine's registry
    // has these trees already), which registering and unregistering leave alone.
    static void WriteNeighbours() {
        for (const char* tree : {"CLSID", "TypeLib", "Interface"}) {
            const std::string path = std::string(tree) + "\\{00000000-0000-0000-0000-0000000000AA}";
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("neighbour"), 10);
            RegCloseKey(key);
        }
    }

    // kovreg on the built module, in this prefix; the registry it wrote is read again after.
    ProgramResult Kovreg(const std::vector<std::string>& args) {
        ProgramResult result = RunProgram(KOVREG_PATH, args);
        kov::ResetRegistryState();
        return result;
    }
    std::string ExportClassesRoot() {
        const std::string file = prefix.Scratch() + "/classes.reg";
        if (kov::ExportRegFile(file, "HKEY_CLASSES_ROOT") != ERROR_SUCCESS) {
            return "(export failed)";
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Registers the module and creates the control by its ProgID, as a host does.
    void CreateControl() {
        ASSERT_EQ(Kovreg({"register", KOV_OCX_PATH}).status, 0);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"KOVDVD2.Kovdvd2Ctrl.1", &clsid), S_OK);
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IChannel, channel.PutVoid()),
            S_OK);
    }
    void CreateHostWindow() {
        ASSERT_TRUE(
            host.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 800, 600, nullptr, nullptr));
        host.ShowWindow(SW_SHOW);
    }
    DWORD HostHandle() const {
        return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(host.GetSafeHwnd()));
    }
    HRESULT Open(DWORD x = 0, DWORD y = 0, DWORD cx = 640, DWORD cy = 480) {
        return channel->OpenChannel(HostHandle(), x, y, cx, cy,
                                    static_cast<IDispatch*>(site.Get()));
    }

    // The live windows made after the host's, oldest first.
    std::vector<HWND> WindowsAfterHost() const {
        std::vector<HWND> windows;
        const auto first = reinterpret_cast<std::uintptr_t>(host.GetSafeHwnd()) + 2;
        for (std::uintptr_t value = first; value < first + 2 * 256; value += 2) {
            const HWND hWnd = reinterpret_cast<HWND>(value);
            if (IsWindow(hWnd)) {
                windows.push_back(hWnd);
            }
        }
        return windows;
    }
    // The channel window: the host's child.
    HWND ChannelWindow() const {
        for (HWND hWnd : WindowsAfterHost()) {
            if (GetParent(hWnd) == host.GetSafeHwnd()) {
                return hWnd;
            }
        }
        return nullptr;
    }
    // The pane's web control: the window that was sent to a page.
    HWND WebControlWindow() const {
        for (HWND hWnd : WindowsAfterHost()) {
            if (!kov::WebControlCalls(hWnd).empty()) {
                return hWnd;
            }
        }
        return nullptr;
    }
    // The addresses the pane's web control was sent to.
    std::vector<std::string> Navigations() const {
        std::vector<std::string> out;
        for (HWND hWnd : WindowsAfterHost()) {
            for (const std::string& call : kov::WebControlCalls(hWnd)) {
                if (call.rfind("Navigate ", 0) == 0) {
                    out.push_back(call.substr(9, call.rfind(" flags=") - 9));
                }
            }
        }
        return out;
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

    // A disc folder with that label and a DVD-Video VIDEO_TS in CD-ROM drive E:.
    void InsertDisc(const std::string& label) {
        const std::string folder = prefix.Scratch() + "/disc-" + label;
        TempPrefix::WriteFile(folder + "/.kov-label", label + "\n");
        TempPrefix::WriteFile(folder + "/VIDEO_TS/VIDEO_TS.IFO",
                              "DVDVIDEO-VMG" + std::string(100, '\0'));
        kov::UnmapDrive('e');
        ASSERT_TRUE(kov::MapDrive('e', folder));
        ASSERT_TRUE(kov::MarkDriveAsCdrom('e'));
    }

    // An installation folder of its own holding copies of these language libraries.
    std::string InstallationWith(const std::vector<std::string>& libraries) {
        const std::string folder = prefix.Scratch() + "/install";
        std::filesystem::create_directories(folder);
        for (const std::string& library : libraries) {
            std::filesystem::copy_file(std::string(KOV_MODULE_DIR) + "/" + library,
                                       folder + "/" + library,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return DosPathOf(folder);
    }

    TempPrefix prefix;
    CWnd host;
    std::shared_ptr<HostJournal> journal;
    kov::ComPtr<FakeSite> site;
    kov::ComPtr<IChannel> channel;
};

} // namespace kovtest
