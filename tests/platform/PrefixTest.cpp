/*
 * Checks that the first request for the prefix path builds the drive layout, and that the path
 * follows the innermost live TempPrefix.
 */
#include "kov/kovplatform.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(Prefix, CreatesDefaultLayoutOnFirstUse) {
    kovtest::TempPrefix tmp;
    ASSERT_FALSE(fs::exists(tmp.Prefix()));
    EXPECT_EQ(kov::PrefixPath(), tmp.Prefix());
    EXPECT_TRUE(fs::is_directory(tmp.Prefix() + "/drive_c/windows"));
    EXPECT_EQ(fs::read_symlink(tmp.Prefix() + "/dosdevices/c:"), "../drive_c");
    EXPECT_EQ(fs::read_symlink(tmp.Prefix() + "/dosdevices/z:"), "/");
}

TEST(Prefix, KeepsAnExistingDriveLayout) {
    kovtest::TempPrefix tmp;
    fs::create_directories(tmp.Prefix() + "/dosdevices");
    kov::PrefixPath();
    // Even an empty dosdevices directory counts as a layout, so no z: link is added;
    // symlink_status would also notice a dangling link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.Prefix() + "/dosdevices/z:")));
    EXPECT_TRUE(fs::is_directory(tmp.Prefix() + "/drive_c/windows"));
}

TEST(Prefix, FollowsKovPrefixAfterReset) {
    kovtest::TempPrefix first;
    const std::string a = kov::PrefixPath();
    {
        kovtest::TempPrefix second;
        EXPECT_NE(kov::PrefixPath(), a);
        EXPECT_EQ(kov::PrefixPath(), second.Prefix());
    }
    // Once the inner prefix is destroyed, the outer one is in force again.
    EXPECT_EQ(kov::PrefixPath(), a);
}
