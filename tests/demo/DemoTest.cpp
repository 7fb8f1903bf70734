// The demo as scripts/demo.sh sets it up: discs made with ffmpeg and dvdauthor, the installation
// and the prefix made with the project's tools, then read back the way the channel reads them.
#include "combaseapi.h"
#include "kov/kovplatform.h"
#include "support/DemoFolder.h"
#include "tools/RunProgram.h"
#include "winbase.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kovtest::DemoFolder;

const std::string kInstallDos = "C:\\Program Files\\Harbour Lights\\";
const std::string kMarrowdeck = "SOFTWARE\\Brisfen Technologies\\Marrowdeck";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Demo : public ::testing::Test {
protected:
    void SetUp() override {
        demo = DemoFolder();
        ASSERT_TRUE(fs::exists(demo / "demo-prefix" / "system.reg"));
        setenv("KOV_PREFIX", (demo / "demo-prefix").c_str(), 1);
        kov::ResetPlatformState();
        Insert("HARBOUR_1");
    }
    void TearDown() override {
        unsetenv("KOV_PREFIX");
        kov::ResetPlatformState();
    }

    static void Insert(const std::string& disc) {
        const ProgramResult r = RunProgram(DriveScript(), {"insert", disc});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void Eject() {
        const ProgramResult r = RunProgram(DriveScript(), {"eject"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static std::string DriveScript() { return std::string(SOURCE_DIR) + "/demo/drive.sh"; }

    ProgramResult CheckPages() const {
        return RunProgram(
            std::string(BUILD_DIR) + "/tools/kovset/kovset",
            {"check", SetFile(), "--pages", "--install-path", kInstallDos, "--cd-path", "d:"});
    }
    std::string SetFile() const { return (demo / "demo-install" / "KOVDVD2.SET").string(); }

    static std::string RegistryText(const std::string& key, const std::string& name) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &opened) !=
            ERROR_SUCCESS) {
            return "(no key)";
        }
        char buffer[256] = {};
        DWORD size = sizeof buffer;
        const LONG read = RegQueryValueExA(opened, name.c_str(), nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(opened);
        return read == ERROR_SUCCESS ? std::string(buffer) : "(no value)";
    }

    static std::string VolumeLabel(const std::string& root, bool* ok) {
        char label[100] = {};
        *ok = GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr,
                                    nullptr, 0) != FALSE;
        return label;
    }

    fs::path demo;
};

TEST_F(Demo, ThePagesAndLinksHaveNoProblemsWithEitherDisc) {
    for (const char* disc : {"HARBOUR_1", "HARBOUR_2"}) {
        SCOPED_TRACE(disc);
        Insert(disc);
        const ProgramResult result = CheckPages();
        EXPECT_EQ(result.out, SetFile() + ": no problems found\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// The pages' disc links need a disc of the set: with the drive emptied, or a disc of no entry,
// they are reported.
TEST_F(Demo, WithoutADiscOfTheSetTheDiscLinksAreReported) {
    for (const char* disc : {"", "OTHER"}) {
        SCOPED_TRACE(disc);
        if (*disc == '\0') {
            Eject();
        } else {
            Insert(disc);
        }
        const ProgramResult result = CheckPages();
        EXPECT_NE(result.out.find(": http://kov_cd_path\\extras\\index.htm: d:\\extras\\index.htm "
                                  "does not exist\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(result.status, 1);
    }
}

// What the channel reads of the machine: the registry values, kovoem.ini in the Windows
// directory, the printer, the installation on C:.
TEST_F(Demo, ThePrefixHoldsTheChannelsSettings) {
    struct Value {
        std::string key;
        const char* name;
        std::string expected;
    };
    const std::vector<Value> values = {
        {kMarrowdeck + "\\Main", "Installed Path", kInstallDos},
        {kMarrowdeck + "\\Main", "CD Path", "d:"},
        {kMarrowdeck + "\\Internet", "ID", "demo-user-42"},
        {kMarrowdeck + "\\Products\\HL0001", "Mfg ID", "HARBOUR-MFG-1"},
        {kMarrowdeck + "\\Products\\HL0002", "Mfg ID", "HARBOUR-MFG-2"},
    };
    for (const Value& v : values) {
        EXPECT_EQ(RegistryText(v.key, v.name), v.expected) << v.key << " " << v.name;
    }
    const fs::path prefix = demo / "demo-prefix";
    EXPECT_NE(ReadText(prefix / "drive_c" / "windows" / "kovoem.ini").find("\nmfgid=DEMO-OEM-7\n"),
              std::string::npos);
    EXPECT_EQ(ReadText(prefix / "printer.ini"),
              "pdf_folder=" + (demo / "demo-prints").string() + "\npaper=a4\n");
    EXPECT_TRUE(fs::is_directory(demo / "demo-prints"));
    EXPECT_EQ(kov::DosToUnixPath(kInstallDos + "KOVDVD2.SET").value_or(""),
              (prefix / "drive_c" / "Program Files" / "Harbour Lights" / "KOVDVD2.SET").string());
    EXPECT_TRUE(fs::exists(kov::DosToUnixPath(kInstallDos + "KOVDVD2.SET").value_or("")));
}

// The component as a host finds it: its ProgID registered in the prefix, naming the module in
// the installation folder with its language libraries beside it; making the demo again over
// the old one registers it again.
TEST_F(Demo, TheComponentIsInstalledAndRegistered) {
    const std::string progId = "KOVDVD2.Kovdvd2Ctrl.1";
    for (const bool remade : {false, true}) {
        SCOPED_TRACE(remade ? "made again" : "made once");
        if (remade) {
            const ProgramResult again =
                RunProgram(std::string(SOURCE_DIR) + "/scripts/make-demo-prefix.sh",
                           {BUILD_DIR, demo.string()}, {.fileSize = -1, .timeoutSeconds = 120});
            ASSERT_EQ(again.status, 0) << again.err;
            kov::ResetPlatformState();
        }
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(u"KOVDVD2.Kovdvd2Ctrl.1", &clsid), S_OK);
        const std::string clsidText = RegistryText("SOFTWARE\\Classes\\" + progId + "\\CLSID", "");
        const std::string module =
            RegistryText("SOFTWARE\\Classes\\CLSID\\" + clsidText + "\\InprocServer32", "");
        const std::optional<std::string> unix = kov::DosToUnixPath(module);
        ASSERT_TRUE(unix) << module;
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(*unix, demo / "demo-install" / "KOVDVD2.OCX", ec)) << module;
        for (const char* library : {"kovlanen.dll", "kovlande.dll"}) {
            EXPECT_TRUE(fs::is_regular_file(demo / "demo-install" / library)) << library;
        }
    }
}

// Each disc in D: is seen as the channel sees a disc: a CD-ROM drive with the entry's label, a
// DVD-Video IFO and a disc.id whose identifier has its product in the registry.
TEST_F(Demo, TheDriveHoldsTheInsertedDiscAndNothingOnceEjected) {
    EXPECT_EQ(GetDriveTypeA("d:\\"), static_cast<UINT>(DRIVE_CDROM));
    struct Disc {
        const char* name;
        const char* id;
    };
    for (const Disc& d : {Disc{"HARBOUR_1", "HL0001"}, Disc{"HARBOUR_2", "HL0002"}}) {
        SCOPED_TRACE(d.name);
        Insert(d.name);
        bool ok = false;
        EXPECT_EQ(VolumeLabel("d:", &ok), d.name);
        EXPECT_TRUE(ok);
        const std::string ifo = ReadText(kov::DosToUnixPath("d:\\VIDEO_TS\\VIDEO_TS.IFO").value());
        EXPECT_EQ(ifo.substr(0, 8), "DVDVIDEO");
        char id[22] = {};
        GetPrivateProfileStringA("Marrowdeck", "id", "", id, sizeof id, "d:\\disc.id");
        EXPECT_EQ(std::string(id), d.id);
        EXPECT_NE(RegistryText(kMarrowdeck + "\\Products\\" + d.id, "Mfg ID"), "(no key)");
    }
    Eject();
    bool ok = true;
    VolumeLabel("d:", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetDriveTypeA("d:\\"), static_cast<UINT>(DRIVE_CDROM));
}

// The ISO image carries the disc's label in its file system, as a burnt disc would.
TEST_F(Demo, TheImageCarriesTheLabelOfItsDisc) {
    ASSERT_TRUE(kov::MapDriveDevice('e', (demo / "demo-discs" / "HARBOUR_1.iso").string()));
    bool ok = false;
    EXPECT_EQ(VolumeLabel("e:\\", &ok), "HARBOUR_1");
    EXPECT_TRUE(ok);
    EXPECT_EQ(GetDriveTypeA("e:\\"), static_cast<UINT>(DRIVE_CDROM));
    EXPECT_TRUE(kov::UnmapDrive('e'));
}

// Every file the set names in the installation or on the disc is there (banners, buttons,
// pages, the background video, the thumbnails).
TEST_F(Demo, EveryFileTheSetNamesExists) {
    std::istringstream source(ReadText(fs::path(SOURCE_DIR) / "demo" / "KOVDVD2.txt"));
    int paths = 0;
    for (std::string line; std::getline(source, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string value = line.substr(equals + 1);
        if (value.rfind("{i}", 0) == 0) {
            value = kInstallDos + value.substr(3);
        } else if (value.rfind("{cd}", 0) == 0) {
            value = "d:" + value.substr(4);
        } else {
            continue;
        }
        ++paths;
        const std::optional<std::string> unix = kov::DosToUnixPath(value);
        EXPECT_TRUE(unix && fs::exists(*unix)) << line;
    }
    EXPECT_GT(paths, 0);
}

} // namespace
