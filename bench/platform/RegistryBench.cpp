// Reading one value of a key with 1000 values: from the cached tree (the usual case), after the
// file changed (a full parse), and the cost of one write (the whole file rewritten and synced).
#include "kov/kovplatform.h"
#include "kov/kovregistry.h"
#include "winreg.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kKey = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";
constexpr int kValues = 1000;

// A prefix in a temporary folder holding the key with its values, made once.
void PrepareRegistry() {
    static bool prepared = false;
    if (prepared) {
        return;
    }
    prepared = true;
    std::string folder = (std::filesystem::temp_directory_path() / "kovbench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::abort();
    }
    setenv("KOV_PREFIX", folder.c_str(), 1);
    kov::ResetPlatformState();
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    for (int i = 0; i < kValues; ++i) {
        const std::string name = "Value " + std::to_string(i);
        const std::string text = "C:\\Program Files\\Marrowdeck\\Item " + std::to_string(i);
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    }
    RegCloseKey(key);
}

bool ReadLastValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    BYTE buffer[255] = {};
    DWORD size = sizeof(buffer);
    const LONG result = RegQueryValueExA(key, "Value 999", nullptr, nullptr, buffer, &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

void BM_ReadOneValueCached(benchmark::State& state) {
    PrepareRegistry();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadLastValue());
    }
}
BENCHMARK(BM_ReadOneValueCached);

void BM_ReadOneValueAfterReload(benchmark::State& state) {
    PrepareRegistry();
    for (auto _ : state) {
        kov::ResetRegistryState();
        benchmark::DoNotOptimize(ReadLastValue());
    }
}
BENCHMARK(BM_ReadOneValueAfterReload);

void BM_WriteOneValue(benchmark::State& state) {
    PrepareRegistry();
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &key);
    DWORD n = 0;
    for (auto _ : state) {
        ++n;
        RegSetValueExA(key, "Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof(n));
    }
    RegCloseKey(key);
}
BENCHMARK(BM_WriteOneValue)->Unit(benchmark::kMillisecond);

} // namespace
