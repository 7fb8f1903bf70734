// Discs for the probe tests: a folder with the disc's files mapped as a CD-ROM drive, and, for
// the real tests, an ISO image of the same files behind that drive.
#pragma once

#include "SetTestSupport.h"

#include "direct.h"

#include <cstdlib>
#include <map>
#include <string>

namespace settest {

class DiscFixture : public PrefixFixture {
public:
    // A folder holding the files (name relative to the disc's root -> content).
    fs::path MakeDiscFolder(const std::string& name,
                            const std::map<std::string, std::string>& files) {
        const fs::path folder = prefix / "discs" / name;
        fs::create_directories(folder);
        for (const auto& [path, content] : files) {
            WriteBytes(folder / path, content);
        }
        return folder;
    }

    // The folder mapped as a CD-ROM drive; its label, for a plain folder, in .kov-label.
    void InsertFolderDisc(char letter, const std::string& name,
                          std::map<std::string, std::string> files, const std::string& label) {
        if (!label.empty()) {
            files[".kov-label"] = label + "\n";
        }
        ASSERT_TRUE(kov::MapDrive(letter, MakeDiscFolder(name, files).string()));
        ASSERT_TRUE(kov::MarkDriveAsCdrom(letter));
    }

    // A CD-ROM drive without a medium: its folder is empty.
    void EmptyCdromDrive(char letter) {
        ASSERT_TRUE(
            kov::MapDrive(letter, MakeDiscFolder(std::string("empty-") + letter, {}).string()));
        ASSERT_TRUE(kov::MarkDriveAsCdrom(letter));
    }

    // A plain folder drive (a hard disk).
    void FolderDrive(char letter) {
        ASSERT_TRUE(kov::MapDrive(
            letter, MakeDiscFolder(std::string("hd-") + letter, {{"file.txt", "x"}}).string()));
    }

    // An ISO image of the files with the label, made with genisoimage; the drive's folder holds
    // the same files and its device is the image.
    void InsertImageDisc(char letter, const std::string& name,
                         const std::map<std::string, std::string>& files,
                         const std::string& label) {
        const fs::path folder = MakeDiscFolder(name, files);
        const fs::path image = prefix / (name + ".iso");
        const std::string command = "genisoimage -quiet -J -R -V '" + label + "' -o '" +
                                    image.string() + "' '" + folder.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(kov::MapDrive(letter, folder.string()));
        ASSERT_TRUE(kov::MapDriveDevice(letter, image.string()));
        ASSERT_TRUE(kov::MarkDriveAsCdrom(letter));
    }
};

} // namespace settest
