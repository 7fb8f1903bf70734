// The cost of opening a channel window on the headless backend (construction, which reads the
// registry, the disc and the set; creation, which makes the pane, reads the thumbnails, matches
// the disc and sends the pane to its first page), against the cost of the disc and set reads
// alone. The set has 20 entries and the disc matches the last, so every entry is looked at.
#include "channel/CChannelWindow.h"
#include "channel/FakeHost.h"
#include "framework/CModuleState.h"
#include "framework/CRect.h"
#include "kov/ComPtr.h"
#include "kov/kovplatform.h"
#include "set/CDiscProbe.h"
#include "set/CSet.h"
#include "set/CSetFileCodec.h"
#include "support/TempPrefix.h"
#include "winbase.h"
#include "winreg.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kEntries = 20;
constexpr char kSetFileName[] = "CHANBENCH.SET";

struct Setup {
    Setup() {
        strings = LoadLibraryA(kov::UnixToDosPath(KOV_CHANNEL_BENCH_STRINGS).value_or("").c_str());
        AfxSetResourceHandle(strings);
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main", 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        const std::string install = "C:\\App";
        RegSetValueExA(key, "Installed Path", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(install.c_str()),
                       static_cast<DWORD>(install.size() + 1));
        RegCloseKey(key);

        const std::string disc = prefix.Scratch() + "/disc";
        kovtest::TempPrefix::WriteFile(disc + "/.kov-label", "DISC_19\n");
        kovtest::TempPrefix::WriteFile(disc + "/disc.id", "[Marrowdeck]\nid=D19\n");
        kovtest::TempPrefix::WriteFile(disc + "/VIDEO_TS/VIDEO_TS.IFO", "DVDVIDEO-VMG");
        kov::MapDrive('e', disc);
        kov::MarkDriveAsCdrom('e');

        std::string bytes;
        auto line = [&](const std::string& text) {
            bytes += CSetFileCodec::ScrambleLine(text, true);
        };
        line("name=Bench Channel");
        line("nokov={i}\\html\\nokov.htm");
        line("nodvd={i}\\html\\nodvd.htm");
        line("n=" + std::to_string(kEntries));
        for (int i = 0; i < kEntries; ++i) {
            const std::string n = std::to_string(i);
            line("name_" + n + "=Entry " + n);
            line("label_" + n + "=DISC_" + n);
            line("html_" + n + "={cd}\\html\\entry" + n + ".htm");
            line("banner_" + n + "={i}\\banners\\" + n + ".bmp");
            line("ver_" + n + "=1");
        }
        std::ofstream(SetFile(), std::ios::binary | std::ios::trunc) << bytes;

        host.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 800, 600, nullptr, nullptr);
        journal = std::make_shared<kovtest::HostJournal>();
        site = kov::ComPtr<kovtest::FakeSite>(new kovtest::FakeSite(journal));
    }
    static std::filesystem::path SetFile() {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path() / kSetFileName;
    }

    kovtest::TempPrefix prefix;
    HMODULE strings = nullptr;
    CWnd host;
    std::shared_ptr<kovtest::HostJournal> journal;
    kov::ComPtr<kovtest::FakeSite> site;
};

Setup& TheSetup() {
    static Setup* setup = new Setup; // lives to the end of the program, with its windows
    return *setup;
}

void BM_OpenChannelToItsFirstPage(benchmark::State& state) {
    Setup& setup = TheSetup();
    for (auto _ : state) {
        auto channel = std::make_unique<CChannelWindow>();
        channel->m_pHostSite = static_cast<IDispatch*>(setup.site.Get());
        if (!channel->Create(nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                             CRect(0, 0, 640, 480), &setup.host, 0)) {
            state.SkipWithError("the channel window was not created");
            break;
        }
        state.PauseTiming();
        channel.reset();
        setup.journal->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenChannelToItsFirstPage)->Unit(benchmark::kMicrosecond);

// What opening cannot do without: the disc's label and identifier, and locating the set, its
// thumbnails and every entry's label.
void BM_DiscAndSetReadsAlone(benchmark::State& state) {
    TheSetup();
    for (auto _ : state) {
        CDiscProbe probe;
        std::string label;
        std::string identifier;
        probe.GetDriveVolumeName("e:", label);
        probe.ReadDiscID("e:", identifier);
        CSet set;
        set.SetPathName(kSetFileName);
        CPtrArray thumbnails;
        set.GetAllThumbnails(&thumbnails, 0);
        int match = -1;
        const int entries = set.GetNumberEntrees();
        for (int i = 0; i < entries && match < 0; ++i) {
            if (probe.IsSameVolumeName(set.GetVolume(i), label)) {
                match = i;
            }
        }
        benchmark::DoNotOptimize(match);
        for (void* record : thumbnails) {
            delete static_cast<CThumbNail*>(record);
        }
    }
}
BENCHMARK(BM_DiscAndSetReadsAlone)->Unit(benchmark::kMicrosecond);

} // namespace
