// The resources that KOVDVD2.OCX's registration and property page name: the toolbox bitmap that
// ToolboxBitmap32 points at, and the page's dialog, held by name only.
#include "RegistrationFixture.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

// Builds the number from the highest byte down, so the bytes 28 00 00 00 read with bytes = 4 give
// 0x28, which is 40. Reading byte by byte needs no alignment and does not depend on the byte order
// of the machine. The result holds at most four bytes, and the caller must know that they lie
// inside the data.
std::uint32_t Le(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

// A view of a resource's bytes inside the loaded module, not a copy. It is valid only while the
// module stays loaded, and null data stands for a resource that was not found.
struct Bytes {
    const std::uint8_t* data = nullptr;
    DWORD size = 0;
};

// Nothing is freed here: LockResource gives a pointer into the module's own data. Callers check
// data for null before they read.
Bytes Load(HMODULE module, LPCSTR name, LPCSTR type) {
    const HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found))),
            SizeofResource(module, found)};
}

// Reads a dialog template front to back.
class TemplateReader {
public:
    explicit TemplateReader(Bytes bytes) : m_bytes(bytes) {}

    std::uint32_t Dword() { return Take(4); }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Take(2)); }
    // Reads UTF-16 units up to the terminating zero and narrows each to a char, so only ASCII text
    // comes through unchanged. Text without a terminator still ends the loop, because a read past
    // the end yields 0 and sets m_overrun.
    std::string Text() {
        std::string text;
        for (std::uint16_t unit = Word(); unit != 0 && !m_overrun; unit = Word()) {
            text += static_cast<char>(unit);
        }
        return text;
    }
    // Rounds the offset from the start of the template up to a multiple of four: 54 becomes 56,
    // and 56 stays 56.
    void AlignToDword() { m_at = (m_at + 3) / 4 * 4; }
    bool Overrun() const { return m_overrun; }

private:
    // A read that does not fit returns 0 and leaves the position where it was. m_overrun is never
    // cleared again, so one check after the last read covers the whole sequence.
    std::uint32_t Take(int bytes) {
        if (m_at + static_cast<std::size_t>(bytes) > m_bytes.size) {
            m_overrun = true;
            return 0;
        }
        const std::uint32_t value = Le(m_bytes.data + m_at, bytes);
        m_at += static_cast<std::size_t>(bytes);
        return value;
    }

    Bytes m_bytes;
    std::size_t m_at = 0;
    bool m_overrun = false;
};

class RegistrationResources : public kovtest::RegistrationFixture {};

TEST_F(RegistrationResources, TheRegisteredToolboxBitmapIsA16By15PictureAt4Bits) {
    ASSERT_EQ(Register(), S_OK);
    // "<module>, <number>", as a host's toolbox reads it.
    const std::optional<kovtest::ClassesValue> value =
        Value(kovtest::kCtrlKey + "\\ToolboxBitmap32");
    ASSERT_TRUE(value.has_value());
    // Searches from the end, so a comma inside the path would not split it. For "M:\KOVDVD2.OCX,
    // 1200" the comma is at 14: the path is the first 14 characters and the number starts at 16.
    const std::size_t comma = value->text.rfind(", ");
    ASSERT_NE(comma, std::string::npos);
    const HMODULE module = LoadLibraryA(value->text.substr(0, comma).c_str());
    // Loading a module that is already loaded gives the same handle and one more reference. The
    // FreeLibrary below drops that reference, while the fixture's own keeps the bitmap's bytes
    // valid for the checks that follow.
    ASSERT_EQ(module, m_module);
    const int number = std::stoi(value->text.substr(comma + 2));

    const Bytes bitmap = Load(module, MAKEINTRESOURCEA(number), RT_BITMAP);
    FreeLibrary(module);
    ASSERT_NE(bitmap.data, nullptr);
    constexpr DWORD kHeader = 40;
    constexpr DWORD kPalette = 16 * 4;
    constexpr DWORD kRows = 15 * 8; // 16 pixels at 4 bits: 8 bytes a row, already 4-aligned
    // 40 + 64 + 120 = 224 bytes. The exact size also guards the fixed offsets read below.
    ASSERT_EQ(bitmap.size, kHeader + kPalette + kRows);

    struct Field {
        const char* name;
        int offset;
        int bytes;
        std::uint32_t value;
    };
    const Field fields[] = {
        {"header size", 0, 4, kHeader},   {"width", 4, 4, 16},
        {"height (bottom-up)", 8, 4, 15}, {"planes", 12, 2, 1},
        {"bits per pixel", 14, 2, 4},     {"compression: none", 16, 4, 0},
        {"image size", 20, 4, kRows},     {"colours used", 32, 4, 16},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(Le(bitmap.data + f.offset, f.bytes), f.value) << f.name;
    }
    // A picture, not one colour: its pixels use several entries of the palette.
    std::set<int> entries;
    const std::uint8_t* pixels = bitmap.data + kHeader + kPalette;
    // At 4 bits a pixel each byte holds two palette indexes, the left pixel in the high half: 0x7F
    // adds 7 and 15.
    for (DWORD i = 0; i < kRows; ++i) {
        entries.insert(pixels[i] >> 4);
        entries.insert(pixels[i] & 0xF);
    }
    EXPECT_GE(entries.size(), 2u);
}

TEST_F(RegistrationResources, ThePagesDialogIsHeldByNameWithItsOneText) {
    const Bytes dialog = Load(m_module, "IDD_PROPPAGE_KOVDVD", RT_DIALOG);
    ASSERT_NE(dialog.data, nullptr);
    TemplateReader reader(dialog);
    constexpr std::uint32_t kWsChild = 0x40000000;
    constexpr std::uint32_t kWsVisible = 0x10000000;
    constexpr std::uint32_t kDsSetFont = 0x40;

    // The reads follow the layout of the template, and each one moves the position. Leaving one
    // out or swapping two of different width shifts every later field.
    EXPECT_EQ(reader.Dword(), kWsChild | kDsSetFont);
    EXPECT_EQ(reader.Dword(), 0u); // extended style
    EXPECT_EQ(reader.Word(), 1);   // one item
    EXPECT_EQ(reader.Word(), 0);   // x
    EXPECT_EQ(reader.Word(), 0);   // y
    EXPECT_EQ(reader.Word(), 250); // width
    EXPECT_EQ(reader.Word(), 62);  // height
    EXPECT_EQ(reader.Word(), 0);   // no menu
    EXPECT_EQ(reader.Word(), 0);   // the dialog class
    EXPECT_EQ(reader.Text(), "");  // no title
    EXPECT_EQ(reader.Word(), 8);   // font size
    EXPECT_EQ(reader.Text(), "MS Sans Serif");
    // An item starts on a 4-byte boundary. The header and font name end at offset 54, so two bytes
    // of padding are skipped here.
    reader.AlignToDword();
    EXPECT_EQ(reader.Dword(), kWsChild | kWsVisible);
    EXPECT_EQ(reader.Dword(), 0u);
    EXPECT_EQ(reader.Word(), 7);
    EXPECT_EQ(reader.Word(), 25);
    EXPECT_EQ(reader.Word(), 229);
    EXPECT_EQ(reader.Word(), 16);
    EXPECT_EQ(reader.Word(), 0xFFFF); // no id
    EXPECT_EQ(reader.Word(), 0xFFFF); // a class by atom:
    EXPECT_EQ(reader.Word(), 0x0082); // static
    EXPECT_EQ(reader.Text(),
              "TODO: Place controls to manipulate properties of Kovdvd Control on this dialog.");
    EXPECT_EQ(reader.Word(), 0); // no creation data
    // Comes last because a read past the end returns 0, which the checks for zero fields would
    // accept from a template that is too short.
    EXPECT_FALSE(reader.Overrun());
}

TEST_F(RegistrationResources, WhatTheModuleDoesNotHoldIsNotFound) {
    struct Case {
        const char* name;
        HMODULE module;
        LPCSTR resource;
        LPCSTR type;
        DWORD error;
    };
    const Case cases[] = {
        // The page asks for its dialog and caption by number; the module has neither.
        {"dialog 1199", m_module, MAKEINTRESOURCEA(1199), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"the bitmap's number as a dialog", m_module, MAKEINTRESOURCEA(1200), RT_DIALOG,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"the dialog's name as a bitmap", m_module, "IDD_PROPPAGE_KOVDVD", RT_BITMAP,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a name no symbol can carry", m_module, "IDD PROPPAGE-KOVDVD", RT_DIALOG,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"an empty name", m_module, "", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"no name", m_module, nullptr, RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"the program's own", nullptr, MAKEINTRESOURCEA(1200), RT_BITMAP,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a handle that names no module", reinterpret_cast<HMODULE>(this), MAKEINTRESOURCEA(1200),
         RT_BITMAP, ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Clears the last error, so the code checked below comes from this lookup and not from an
        // earlier row.
        SetLastError(0);
        EXPECT_EQ(FindResourceA(c.module, c.resource, c.type), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // Starts with text in the buffer, so the empty string checked below shows that the failed load
    // wrote a terminator.
    char caption[64] = "untouched";
    EXPECT_EQ(LoadStringA(m_module, 1201, caption, sizeof caption), 0);
    EXPECT_STREQ(caption, "");
}

TEST_F(RegistrationResources, ANameInAnyCaseFindsTheSameResource) {
    const HRSRC upper = FindResourceA(m_module, "IDD_PROPPAGE_KOVDVD", RT_DIALOG);
    ASSERT_NE(upper, nullptr);
    // Comparing the handles, not just testing for non-null, shows that both spellings lead to one
    // and the same resource.
    EXPECT_EQ(FindResourceA(m_module, "idd_PropPage_Kovdvd", RT_DIALOG), upper);
    // RT_DIALOG is the number 5, so this is the same type written out as an integer.
    EXPECT_EQ(FindResourceA(m_module, "IDD_PROPPAGE_KOVDVD", MAKEINTRESOURCEA(5)), upper);
    EXPECT_EQ(LoadResource(m_module, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(m_module, nullptr), 0u);
}

} // namespace
