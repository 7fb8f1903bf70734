// A temporary prefix whose drive services see system tables written by the test: no optical
// drive and nothing mounted until the test says otherwise, whatever the machine has.
#pragma once

#include "kov/kovplatform.h"
#include "support/TempPrefix.h"

#include <filesystem>
#include <string>

namespace kovtest {

class DriveTestPrefix : public TempPrefix {
public:
    DriveTestPrefix() {
        std::filesystem::create_directories(DeviceFolder());
        SetTables("", "");
    }

    // The kernel's CD-ROM list and the mount table as the test wants them.
    void SetTables(const std::string& cdromInfo, const std::string& mounts) {
        WriteFile(Scratch() + "/tables/cdrom-info", cdromInfo);
        WriteFile(Scratch() + "/tables/mounts", mounts);
        kov::OverrideSystemTables(Scratch() + "/tables/cdrom-info", Scratch() + "/tables/mounts",
                                  DeviceFolder());
    }

    // Stands in for /dev: the tables' drive names are looked up here.
    std::string DeviceFolder() const { return Scratch() + "/dev"; }

    // The kernel's list with these drive names ("sr0\tsr1").
    static std::string CdromInfo(const std::string& names) {
        return "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\t\t" + names +
               "\ndrive speed:\t\t24\n";
    }

    // A folder made for the test, by its canonical name (as the mount table has it).
    std::string MakeFolder(const std::string& name) const {
        const std::string path = Scratch() + "/" + name;
        std::filesystem::create_directories(path);
        return std::filesystem::canonical(path).string();
    }
};

} // namespace kovtest
