// The cost of examining one address that the web control is about to open (the disc
// identifier is read from the disc each time), against the cost of that read alone.
#include "browser/CBrowserWindow.h"
#include "browser/ChannelCommands.h"
#include "framework/CRect.h"
#include "kov/kovplatform.h"
#include "set/CDiscProbe.h"
#include "support/TempPrefix.h"
#include "winreg.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A prefix with a disc in D: and the identification values in the registry, and a pane in a
// parent window, made once.
struct Setup {
    Setup() {
        const std::string disc = prefix.Scratch() + "/disc";
        std::filesystem::create_directories(disc);
        kov::MapDrive('d', disc);
        kovtest::TempPrefix::WriteFile(disc + "/disc.id", "[Marrowdeck]\r\nid=D42\r\n");
        SetValue("SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Internet", "ID", "u9");
        SetValue("SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Products\\D42", "Mfg ID", "m7");
        channel.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 640, 480, nullptr, nullptr);
        pane.Create(AfxRegisterWndClass(0x300B), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0),
                    &channel, 1020);
        pane.SetInstallPath("C:\\App");
        pane.SetCDPath("d:");
    }
    static void SetValue(const char* keyPath, const char* name, const std::string& value) {
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }
    // Takes the posted commands off the queue, freeing print copies.
    void Drain() {
        MSG msg;
        while (PeekMessageA(&msg, channel.GetSafeHwnd(), 0, 0, PM_REMOVE)) {
            if (msg.message == WM_CHANNELCMD && msg.wParam == CMD_PRINT) {
                ::operator delete(reinterpret_cast<char*>(msg.lParam));
            }
        }
    }
    kovtest::TempPrefix prefix;
    CWnd channel;
    CBrowserWindow pane;
};

Setup& TheSetup() {
    static Setup* setup = new Setup; // lives to the end of the program, with its windows
    return *setup;
}

const std::vector<std::string> kMix = {
    "http://kov_installed_path/html/menu.htm",
    "http://kov_cd_path/web/a%20b%20c/",
    "http://kov_playvideo/?type=0;f=DVDVideo;title=2;chapter=3",
    "http://kov_print/?f={cd}/docs/ReadMe.txt",
    "http://server/start.htm?kov_inet_channel",
    "http://server/reg.asp?a=1&DISCID=%s&USERID=%s&OEM=%s?kov_inet_channel",
    "http://server/x.htm?kov_select_channel=News?kov_inet_channel",
    "file:///C:/App/html/other.htm",
    "http://www.example.com/some/ordinary/page.html?with=query",
};

void BM_OnBeforeNavigateMix(benchmark::State& state) {
    Setup& s = TheSetup();
    std::size_t i = 0;
    for (auto _ : state) {
        BOOL cancel = FALSE;
        s.pane.OnBeforeNavigate(kMix[i].c_str(), 0, "", nullptr, "", &cancel);
        benchmark::DoNotOptimize(cancel);
        i = (i + 1) % kMix.size();
        if (i == 0) {
            s.Drain();
        }
    }
    s.Drain();
}
BENCHMARK(BM_OnBeforeNavigateMix);

void BM_ReadDiscIDAlone(benchmark::State& state) {
    TheSetup();
    for (auto _ : state) {
        CDiscProbe probe;
        std::string id;
        benchmark::DoNotOptimize(probe.ReadDiscID("d:", id));
    }
}
BENCHMARK(BM_ReadDiscIDAlone);

void BM_OnBeforeNavigateLongAddress(benchmark::State& state) {
    Setup& s = TheSetup();
    const std::string address = "http://kov_playvideo?" +
                                std::string(static_cast<std::size_t>(state.range(0)), 'x') +
                                ";title=2";
    for (auto _ : state) {
        BOOL cancel = FALSE;
        s.pane.OnBeforeNavigate(address.c_str(), 0, "", nullptr, "", &cancel);
        s.Drain();
    }
}
BENCHMARK(BM_OnBeforeNavigateLongAddress)->Arg(1024)->Arg(100 * 1024);

} // namespace
