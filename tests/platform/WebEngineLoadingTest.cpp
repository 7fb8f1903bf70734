// The web engine is mapped only by a program that makes a web control on the GTK backend: the
// programs that never show a page start without it, and a missing engine plugin is a clear
// error instead of a crash.
#include "../tools/RunProgram.h"
#include "exdisp.h"
#include "kov/kovwebcontrol.h"
#include "kov/kovwindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <string>
#include <thread>

namespace {

constexpr char kEngineLibrary[] = "libwebkit2gtk";

bool EngineMapped() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (std::string(info->dlpi_name).find(kEngineLibrary) != std::string::npos) {
                *static_cast<bool*>(data) = true;
            }
            return 0;
        },
        &found);
    return found;
}

// The file this process loaded libkovplatform.so from.
std::filesystem::path PlatformLibrary() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&kov::WindowCount), &info);
    return info.dli_fname != nullptr ? info.dli_fname : "";
}

// Sets an environment variable for the life of the object (the programs run inherit it).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() { unsetenv(name_); }

private:
    const char* name_;
};

class HostWindow {
public:
    HostWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KovEngineTestHost";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "KovEngineTestHost", nullptr, 0, 0, 0, 320, 240, nullptr, nullptr,
                               nullptr, nullptr);
    }
    ~HostWindow() {
        if (control != nullptr) {
            control->Release();
        }
        DestroyWindow(hwnd);
    }
    HWND MakeWebControl() {
        return CreateControlWindow(CLSID_WebBrowser_V1, nullptr, WS_CHILD | WS_VISIBLE,
                                   RECT{0, 0, 320, 240}, hwnd, 1, nullptr, &control);
    }

    HWND hwnd = nullptr;
    IUnknown* control = nullptr;
};

bool RunUntil(bool (*done)(HWND), HWND control, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done(control)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        kov::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct ProgramCase {
    const char* name;
    const char* path;
};

class ProgramStartTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramStartTest, ShowsNoPageAndLoadsNoWebEngine) {
    // The loader lists every object it maps, needed or opened, on stderr.
    ScopedEnvironment debug("LD_DEBUG", "files");
    const ProgramResult result = RunProgram(GetParam().path, {"--help"});
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_NE(result.err.find("file=libkovplatform.so"), std::string::npos)
        << "no loader report: " << result.err;
    EXPECT_EQ(result.err.find(kEngineLibrary), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Tools, ProgramStartTest,
                         ::testing::Values(ProgramCase{"kovprint", KOVPRINT_PATH},
                                           ProgramCase{"kovset", KOVSET_PATH},
                                           ProgramCase{"kovreg", KOVREG_PATH}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebEngineLoadingTest, TheFirstWebControlOnGtkMapsTheEngine) {
    ASSERT_FALSE(EngineMapped());
    {
        // A headless control scripts its pages: it needs no engine.
        HostWindow host;
        ASSERT_NE(host.MakeWebControl(), nullptr);
        EXPECT_FALSE(EngineMapped());
    }
    ASSERT_TRUE(kov::SelectWindowBackend(kov::WindowBackend::Gtk));
    HostWindow host;
    ASSERT_NE(host.hwnd, nullptr);
    EXPECT_FALSE(EngineMapped());
    HWND control = host.MakeWebControl();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(EngineMapped());
    // The engine's control works as before: it loads a page and reports it.
    IWebBrowserControl* web = nullptr;
    ASSERT_EQ(host.control->QueryInterface(IID_IWebBrowserControl, reinterpret_cast<void**>(&web)),
              S_OK);
    EXPECT_EQ(web->Navigate("about:blank", nullptr, nullptr, nullptr, nullptr), S_OK);
    web->Release();
    EXPECT_TRUE(
        RunUntil([](HWND c) { return kov::WebControlCompletedLoads(c) > 0; }, control, 15000));
    EXPECT_EQ(kov::WebControlLocation(control), "about:blank");
}

struct PluginCase {
    const char* name;
    bool pluginBeside; // libkovplatform.so is loaded from a folder that holds the engine plugin
    int status;
    const char* message; // on stderr; empty: nothing said
};

class EnginePluginTest : public ::testing::TestWithParam<PluginCase> {};

TEST_P(EnginePluginTest, TheProbeGetsAControlOnlyWithThePlugin) {
    const PluginCase& c = GetParam();
    const std::filesystem::path platform = PlatformLibrary();
    ASSERT_FALSE(platform.empty());
    std::string folder = platform.parent_path().string();
    std::filesystem::path copy;
    if (!c.pluginBeside) {
        // The same platform library alone in a folder: the loader takes it from there first.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kovengine-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        copy = pattern;
        std::filesystem::copy_file(platform, copy / platform.filename());
        folder = copy.string();
    }
    const ProgramResult result = [&] {
        ScopedEnvironment path("LD_LIBRARY_PATH", folder);
        return RunProgram(WEBCONTROL_PROBE_PATH, {});
    }();
    if (!copy.empty()) {
        std::filesystem::remove_all(copy);
    }
    EXPECT_EQ(result.status, c.status) << result.err;
    if (*c.message == '\0') {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, EnginePluginTest,
                         ::testing::Values(PluginCase{"PluginBeside", true, 0, ""},
                                           PluginCase{"PluginMissing", false, 1,
                                                      "cannot load the web engine"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
