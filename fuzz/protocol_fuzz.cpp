// libFuzzer target: the page-link protocol with the internet address builder, on the headless
// backend. The input is a disc.id, a zero byte, then the address a page navigates to. Every
// address must be handled without a fault and post only commands the channel knows, each print
// with its path copy.
#include "browser/CBrowserWindow.h"
#include "browser/ChannelCommands.h"
#include "framework/CRect.h"
#include "kov/kovplatform.h"
#include "kov/kovwindows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Pane {
    Pane() {
        // libFuzzer ends with _Exit: scripts/fuzz.sh points TMPDIR at a folder it removes.
        std::string pattern = (std::filesystem::temp_directory_path() / "kovfuzz-XXXXXX").string();
        root = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        setenv("KOV_PREFIX", (root + "/prefix").c_str(), 1);
        kov::ResetPlatformState();
        std::filesystem::create_directories(root + "/disc");
        kov::MapDrive('d', root + "/disc");
        channel.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 640, 480, nullptr, nullptr);
        pane.Create(AfxRegisterWndClass(0x300B), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0),
                    &channel, 1020);
        pane.SetInstallPath("C:\\App");
        pane.SetCDPath("d:");
    }
    // A prefix per process; the pane's windows live until the process ends.
    std::string root;
    CWnd channel;
    CBrowserWindow pane;
};

void DrainCommands(HWND channel) {
    MSG msg;
    while (PeekMessageA(&msg, channel, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_CHANNELCMD) {
            continue;
        }
        switch (msg.wParam) {
        case CMD_PRINT:
            if (msg.lParam == 0) {
                std::abort();
            }
            ::operator delete(reinterpret_cast<char*>(msg.lParam));
            break;
        case CMD_INET_CHANNEL:
        case CMD_NAVIGATE:
        case CMD_PLAY_VIDEO:
        case CMD_SELECT_CHANNEL:
            break;
        default:
            std::abort(); // a code the channel does not know
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Pane* fixture = new Pane;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string discId = split == std::string::npos ? std::string() : input.substr(0, split);
    const std::string address = split == std::string::npos ? input : input.substr(split + 1);
    std::ofstream(fixture->root + "/disc/disc.id", std::ios::binary | std::ios::trunc) << discId;

    BOOL cancel = FALSE;
    fixture->pane.OnBeforeNavigate(address.c_str(), 0, "", nullptr, "", &cancel);
    fixture->pane.BuildInternetAddress(address);
    DrainCommands(fixture->channel.GetSafeHwnd());
    return 0;
}
