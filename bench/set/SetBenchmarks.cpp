// Costs of the set readers, each beside its floor: one plain read of the same file through the
// same platform call, 4 KB at a time. The floor is timed in the same benchmark, turn about with
// the figure; a figure shows the floor as `floor_us` and its own time divided by the floor's as
// `x_floor`.
//   build/bench/set/set_bench --benchmark_repetitions=5
#include "kov/kovplatform.h"
#include "set/CSet.h"
#include "set/CSetFileCodec.h"
#include "set/CSetFileImage.h"
#include "set/CSetFileLines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class BenchSet : public CSet {
public:
    void Use(const std::string& dosSetFile) {
        m_strSetFile = dosSetFile;
        m_strInstallPath = "C:\\Program Files\\Harbour\\";
        m_strCDPath = "d:";
    }
};

// A prefix and a folder of set files for the whole run, removed at exit.
class BenchFiles {
public:
    BenchFiles() {
        char prefixTemplate[] = "/tmp/kov-set-bench-XXXXXX";
        prefix_ = mkdtemp(prefixTemplate);
        setenv("KOV_PREFIX", prefix_.c_str(), 1);
        kov::ResetPlatformState();
        folder_ = prefix_ / "sets";
        fs::create_directories(folder_);
    }
    ~BenchFiles() {
        std::error_code ec;
        fs::remove_all(prefix_, ec);
    }

    // The DOS path of a set file of n entries, made on first use.
    const std::string& SetFile(int n) {
        auto it = files_.find(n);
        if (it != files_.end()) {
            return it->second;
        }
        std::string plain = "name=Bench\nlabel=BENCH\nn=" + std::to_string(n) + "\n";
        for (int i = 0; i < n; ++i) {
            const std::string s = std::to_string(i);
            plain += "name_" + s + "=Title number " + s + "\nlabel_" + s + "=DISC_" + s +
                     "\nhtml_" + s + "={i}html\\title" + s + ".htm\nbanner_" + s +
                     "={i}banners\\title" + s + ".bmp\ndvd_url_" + s +
                     "=http://kov_playvideo?type=0;f=DVDVideo;title=" + s + "\nver_" + s + "=1.0\n";
        }
        const fs::path path = folder_ / ("set" + std::to_string(n) + ".set");
        std::ofstream(path, std::ios::binary) << CSetFileCodec::Encode(plain).bytes;
        return files_[n] = kov::UnixToDosPath(path.string()).value();
    }

private:
    fs::path prefix_;
    fs::path folder_;
    std::map<int, std::string> files_;
};

BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

// A plain read of the whole file: the floor of every reader.
std::size_t ReadPlain(const std::string& file) {
    char buffer[4096];
    FILE* f = kov::OpenDosFile(file.c_str(), "rb");
    std::size_t total = 0;
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) {
        total += n;
    }
    std::fclose(f);
    return total;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Times `job` beside the floor of `file`: after every few calls of the job as many plain reads
// of the file, so that both meet the machine as it is while the figure is taken (other work on
// it comes and goes). Only the job's time counts as the benchmark's. `after` runs untimed after
// each call: the clean-up that belongs to the job's caller.
template <class Job, class After>
void BesideFloor(benchmark::State& state, const std::string& file, Job job, After after) {
    constexpr int kTurn = 8;
    Clock::duration work{};
    Clock::duration floor{};
    std::int64_t reads = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        job();
        const Clock::duration took = Clock::now() - start;
        after();
        work += took;
        state.SetIterationTime(Seconds(took));
        if (++calls % kTurn == 0) {
            const Clock::time_point readStart = Clock::now();
            for (int i = 0; i < kTurn; ++i) {
                benchmark::DoNotOptimize(ReadPlain(file));
            }
            floor += Clock::now() - readStart;
            reads += kTurn;
        }
    }
    if (reads == 0) {
        const Clock::time_point readStart = Clock::now();
        benchmark::DoNotOptimize(ReadPlain(file));
        floor = Clock::now() - readStart;
        reads = 1;
    }
    const double floorSeconds = Seconds(floor) / static_cast<double>(reads);
    state.counters["floor_us"] = floorSeconds * 1e6;
    state.counters["x_floor"] = Seconds(work) / static_cast<double>(calls) / floorSeconds;
}

template <class Job> void BesideFloor(benchmark::State& state, const std::string& file, Job job) {
    BesideFloor(state, file, job, [] {});
}

void BM_ReadFileOnce(benchmark::State& state) {
    const std::string& file = Files().SetFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadPlain(file));
    }
}

// The file taken whole and cut into its lines, nothing looked at.
void BM_FindLinesOnce(benchmark::State& state) {
    const std::string& file = Files().SetFile(static_cast<int>(state.range(0)));
    BesideFloor(state, file, [&] {
        CSetFileImage image;
        image.Load(file.c_str());
        CSetFileLines lines(image);
        SetFileLine line{};
        std::size_t count = 0;
        while (lines.Next(line)) {
            ++count;
        }
        benchmark::DoNotOptimize(count);
    });
}

void BM_GetEntryFromFileLastKey(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchSet set;
    set.Use(Files().SetFile(n));
    const std::string key = "ver_" + std::to_string(n - 1);
    BesideFloor(state, Files().SetFile(n),
                [&] { benchmark::DoNotOptimize(set.GetEntryFromFile(key)); });
}

void BM_GetVolumeAllEntries(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchSet set;
    set.Use(Files().SetFile(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            benchmark::DoNotOptimize(set.GetVolume(i));
        }
    }
}

void DeleteRecords(CPtrArray& records) {
    for (void* p : records) {
        delete static_cast<CThumbNail*>(p);
    }
    records.clear();
}

// The records belong to the array's owner, who deletes them: that is not timed.
void BM_GetAllThumbnails(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchSet set;
    set.Use(Files().SetFile(n));
    CPtrArray records;
    BesideFloor(
        state, Files().SetFile(n), [&] { set.GetAllThumbnails(&records, 0); },
        [&] {
            if (static_cast<int>(records.size()) != n) {
                std::abort();
            }
            DeleteRecords(records);
        });
}

// Makes new records filled with the values of `values`, appended to `records`.
void CopyRecords(const CPtrArray& values, CPtrArray& records) {
    for (const void* p : values) {
        const auto* value = static_cast<const CThumbNail*>(p);
        auto* record = new CThumbNail;
        record->name = value->name;
        record->label = value->label;
        record->html = value->html;
        record->ver = value->ver;
        record->banner = value->banner;
        records.push_back(record);
    }
}

// What no reader of the thumbnails can save: the records themselves, made and filled with the
// same values as GetAllThumbnails gives them, and nothing read.
void BM_MakeThumbnailRecords(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchSet set;
    set.Use(Files().SetFile(n));
    CPtrArray values;
    set.GetAllThumbnails(&values, 0);
    CPtrArray records;
    BesideFloor(
        state, Files().SetFile(n), [&] { CopyRecords(values, records); },
        [&] { DeleteRecords(records); });
    DeleteRecords(values);
}

// The same records made after the file is taken into memory whole, as the readers take it, and
// nothing looked at: what a reader of that kind cannot save. The large block of the file makes
// the allocator gather the small blocks freed before it, so the records cost more here than on
// their own.
void BM_TakeFileAndMakeThumbnailRecords(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& file = Files().SetFile(n);
    BenchSet set;
    set.Use(file);
    CPtrArray values;
    set.GetAllThumbnails(&values, 0);
    CPtrArray records;
    BesideFloor(
        state, file,
        [&] {
            CSetFileImage image;
            image.Load(file.c_str());
            benchmark::DoNotOptimize(image.Data());
            CopyRecords(values, records);
        },
        [&] { DeleteRecords(records); });
    DeleteRecords(values);
}

void BM_GetFileType(benchmark::State& state) {
    const std::string names[] = {
        "DVDVideo",           "movie.mpg",   "d:\\video\\intro.avi",
        "C:\\Inst\\clip.kov", "trailer.MOV", "e:\\VIDEO_TS\\VTS_01_1.VOB",
        "poster.jpg",         "banner.bmp",  "d:\\video.old\\intro.avi",
        "readme.txt",         "noextension", "photo.jpeg",
    };
    CSet set;
    for (auto _ : state) {
        for (const std::string& name : names) {
            benchmark::DoNotOptimize(set.GetFileType(name));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(names)));
}

} // namespace

BENCHMARK(BM_ReadFileOnce)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_FindLinesOnce)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime();
BENCHMARK(BM_GetEntryFromFileLastKey)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime();
BENCHMARK(BM_GetVolumeAllEntries)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_GetAllThumbnails)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime();
BENCHMARK(BM_MakeThumbnailRecords)->Arg(1000)->UseManualTime();
BENCHMARK(BM_TakeFileAndMakeThumbnailRecords)->Arg(1000)->UseManualTime();
BENCHMARK(BM_GetFileType);
