// Media file types by name, their texts, and path resolution.
#include "SetTestSupport.h"

#include <string>

namespace {

using settest::TestSet;

// Checks three helpers that work on names alone: the media type of a file name, the texts shown
// for a type, and the replacement of a path macro. Each test runs a table of cases through one
// TestSet, and no set file is attached. Only the path test gives the set any state, namely the
// install and CD paths that stand in for the macros.
TEST(SetFileTypes, GetFileTypeDecidesByTheTextAfterTheFirstDot) {
    struct Case {
        const char* name;
        file_type_t expected;
    };
    // Extensions match in any case, but DVDVideo must match exactly. "d:\video.old\intro.avi" has
    // its first dot in the folder name, so the text compared is "old\intro.avi" and no type fits;
    // "a.b.mpg" fails in the same way with "b.mpg". A dot at the very start gives no type either.
    const Case cases[] = {
        {"DVDVideo", FT_DVD},
        {"dvdvideo", FT_NONE},
        {"DVDVIDEO", FT_NONE},
        {"movie.MPG", FT_MPEG},
        {"movie.Vob", FT_MPEG},
        {"x.DAT", FT_MPEG},
        {"a.mpa", FT_MPEG},
        {"a.mpv", FT_MPEG},
        {"a.vid", FT_MPEG},
        {"a.vbs", FT_MPEG},
        {"clip.kov", FT_KOV},
        {"clip.mov", FT_QUICKTIME},
        {"clip.avi", FT_AVI},
        {"pic.bmp", FT_BMP},
        {"pic.dib", FT_DIB},
        {"pic.tga", FT_TGA},
        {"pic.gif", FT_GIF},
        {"pic.tif", FT_TIF},
        {"pic.JPG", FT_JPG},
        {"pic.pcx", FT_PCX},
        {".mpg", FT_NONE},
        {"movie.", FT_NONE},
        {"movie.mpg2", FT_NONE},
        {"movie", FT_NONE},
        {"", FT_NONE},
        {"d:\\video\\intro.avi", FT_AVI},
        {"d:\\video.old\\intro.avi", FT_NONE},
        {"a.b.mpg", FT_NONE},
        {"pic.jpeg", FT_NONE},
        {"pic.tiff", FT_NONE},
        {"m.mpeg", FT_NONE},
        {"m.mp", FT_NONE},
        {"DVDVideo.vob", FT_MPEG},
    };
    TestSet set;
    for (const Case& c : cases) {
        EXPECT_EQ(set.GetFileType(c.name), c.expected) << c.name;
    }
}

// Runs each type through both text functions, with the error message built around the name.
TEST(SetFileTypes, DisplayNamesAndMessages) {
    struct Case {
        int type;
        const char* name;
        // Kept apart from name because the two can differ: FT_DVD has a display name, but its
        // message uses the unknown text.
        const char* messageName;
    };
    // The types are plain integers so that the table can also hold 8, 128 and -1, which fall back
    // to the unknown text.
    const Case cases[] = {
        {FT_NONE, "Unknown File Type", "Unknown File Type"},
        {FT_BMP, "Bitmap Image File", "Bitmap Image File"},
        {FT_DIB, "DIB Image File", "DIB Image File"},
        {FT_GIF, "GIF Image File", "GIF Image File"},
        {FT_JPG, "JPG Image File", "JPG Image File"},
        {FT_PCX, "PCX Image File", "PCX Image File"},
        {FT_TIF, "TIF Image File", "TIF Image File"},
        {FT_TGA, "TGA Image File", "TGA Image File"},
        {FT_MPEG, "MPEG Video File", "MPEG Video File"},
        {FT_DVD, "DVD Video File", "Unknown File Type"},
        {FT_AVI, "AVI Video File", "AVI Video File"},
        {FT_QUICKTIME, "QuickTime Video File", "QuickTime Video File"},
        {FT_KOV, "Brisfen Video File", "Brisfen Video File"},
        {8, "Unknown File Type", "Unknown File Type"},
        {128, "Unknown File Type", "Unknown File Type"},
        {-1, "Unknown File Type", "Unknown File Type"},
    };
    TestSet set;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto type = static_cast<file_type_t>(c.type);
        EXPECT_EQ(set.GetFileTypeString(type), c.name);
        EXPECT_EQ(set.GetFileTypeErrorString(type),
                  std::string("This ") + c.messageName +
                      " is not supported by your system. Please check your driver "
                      "installation, or ensure that this is a valid file type.");
    }
    // One message written out in full, so that a slip in the pieces joined above cannot hide in
    // both the expected and the actual text.
    EXPECT_EQ(set.GetFileTypeErrorString(FT_KOV),
              "This Brisfen Video File is not supported by your system. Please check your driver "
              "installation, or ensure that this is a valid file type.");
}

// A macro counts at the start of the path and nowhere else, and the result is not scanned again:
// "{cd}{i}" becomes "e:{i}".
TEST(SetFileTypes, ResolvePathReplacesOneLeadingMacro) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"{cd}\\VIDEO_TS\\VTS_01_1.VOB", "e:\\VIDEO_TS\\VTS_01_1.VOB"},
        {"{i}", "C:\\Inst\\"},
        {"{i}movie.mpg", "C:\\Inst\\movie.mpg"},
        {"a{i}", "a{i}"},
        {"{cd}{i}", "e:{i}"},
        {"", ""},
        {"C:\\plain.avi", "C:\\plain.avi"},
    };
    TestSet set;
    // The install path ends in a backslash and the CD path does not. "{i}movie.mpg" therefore
    // joins directly, while a "{cd}" path brings its own backslash.
    set.m_strInstallPath = "C:\\Inst\\";
    set.m_strCDPath = "e:";
    for (const Case& c : cases) {
        EXPECT_EQ(set.ResolvePath(c.path), c.expected) << c.path;
    }
}

} // namespace
