// The cost of one look of the drive watcher with N CD-ROM drives mapped (folders standing for
// discs, each with its label file), beside one GetVolumeInformationA of one such drive: a look
// runs about once a second on the thread of the windows, so it must stay far below that.
#include "kov/kovdrives.h"
#include "kov/kovplatform.h"
#include "winbase.h"
#include "winuser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kMaxDrives = 22; // D: to Y:

LRESULT QuietProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// A prefix of its own whose system tables list no optical drive and no mount, so that the
// machine's own drives do not count; one headless window, so that the watcher runs.
const std::string& Scratch() {
    static const std::string scratch = [] {
        std::string folder = (fs::temp_directory_path() / "kovbench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        setenv("KOV_PREFIX", (folder + "/prefix").c_str(), 1);
        kov::ResetPlatformState();
        fs::create_directories(folder + "/dev");
        std::ofstream(folder + "/cdrom-info");
        std::ofstream(folder + "/mounts");
        kov::OverrideSystemTables(folder + "/cdrom-info", folder + "/mounts", folder + "/dev");
        WNDCLASSA wc{};
        wc.lpfnWndProc = &QuietProc;
        wc.lpszClassName = "KovDriveWatcherBench";
        RegisterClassA(&wc);
        CreateWindowExA(0, "KovDriveWatcherBench", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr,
                        nullptr, nullptr);
        return folder;
    }();
    return scratch;
}

// Drives D: onwards, `count` of them, as CD-ROM drives holding a disc; the rest unmapped.
void MapDrives(int count) {
    const std::string& scratch = Scratch();
    for (int i = 0; i < kMaxDrives; ++i) {
        const char letter = static_cast<char>('d' + i);
        if (i >= count) {
            kov::UnmapDrive(letter);
            continue;
        }
        const std::string disc = scratch + "/disc-" + letter;
        fs::create_directories(disc + "/VIDEO_TS");
        std::ofstream(disc + "/.kov-label") << "DISC_" << letter << "\n";
        kov::MarkDriveAsCdrom(letter);
        kov::MapDrive(letter, disc);
    }
    kov::PollDrivesNow(); // the starting point
}

void BM_OneLookAtNDrives(benchmark::State& state) {
    MapDrives(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(kov::PollDrivesNow());
    }
}
BENCHMARK(BM_OneLookAtNDrives)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Arg(kMaxDrives)
    ->Unit(benchmark::kMicrosecond);

void BM_GetVolumeInformationOfOneDrive(benchmark::State& state) {
    MapDrives(1);
    for (auto _ : state) {
        char label[64];
        DWORD serial = 0;
        benchmark::DoNotOptimize(GetVolumeInformationA("D:\\", label, sizeof(label), &serial,
                                                       nullptr, nullptr, nullptr, 0));
    }
}
BENCHMARK(BM_GetVolumeInformationOfOneDrive)->Unit(benchmark::kMicrosecond);

} // namespace
