// Costs of the set readers, beside the floor of reading the same file once.
#include "kov/kovplatform.h"
#include "set/CLineReader.h"
#include "set/CSet.h"
#include "set/CSetFileCodec.h"

#include <benchmark/benchmark.h>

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

void BM_ReadFileOnce(benchmark::State& state) {
    const std::string& file = Files().SetFile(static_cast<int>(state.range(0)));
    char buffer[4096];
    for (auto _ : state) {
        FILE* f = kov::OpenDosFile(file.c_str(), "rb");
        std::size_t total = 0;
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) {
            total += n;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
}

void BM_ReadLinesOnce(benchmark::State& state) {
    const std::string& file = Files().SetFile(static_cast<int>(state.range(0)));
    std::string line;
    for (auto _ : state) {
        FILE* f = kov::OpenDosFile(file.c_str(), "rb");
        std::size_t lines = 0;
        while (CLineReader::ReadSetFileLine(f, line)) {
            ++lines;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
}

void BM_GetEntryFromFileLastKey(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchSet set;
    set.Use(Files().SetFile(n));
    const std::string key = "ver_" + std::to_string(n - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.GetEntryFromFile(key));
    }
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

void BM_GetAllThumbnails(benchmark::State& state) {
    BenchSet set;
    set.Use(Files().SetFile(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        CPtrArray records;
        set.GetAllThumbnails(&records, 0);
        for (void* p : records) {
            delete static_cast<CThumbNail*>(p);
        }
    }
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
BENCHMARK(BM_ReadLinesOnce)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_GetEntryFromFileLastKey)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_GetVolumeAllEntries)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_GetAllThumbnails)->Arg(1000);
BENCHMARK(BM_GetFileType);
