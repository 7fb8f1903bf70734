/*
 * Serialises a dialog into the byte layout of a DLGTEMPLATE. Resource appends fields strictly in
 * order through small little-endian writers, first the header with its font, then one record per
 * static text, so the order of the calls is the format itself.
 */
#include "CDialogTemplate.h"

namespace {

constexpr std::uint32_t kWsChild = 0x40000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kDsSetFont = 0x40;
constexpr std::uint16_t kClassAtomMark = 0xFFFF;
constexpr std::uint16_t kStaticClassAtom = 0x0082;
constexpr std::uint16_t kNoId = 0xFFFF; // -1: a text no code refers to

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Only the low 16 bits are kept, so a larger value is cut without notice.
void PutWord(std::vector<std::uint8_t>& out, int value) {
    PutLe(out, static_cast<std::uint32_t>(value) & 0xFFFF, 2);
}

// ASCII to UTF-16, with its terminating zero.
void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    for (char c : text) {
        PutWord(out, static_cast<unsigned char>(c));
    }
    PutWord(out, 0);
}

void AlignToDword(std::vector<std::uint8_t>& out) {
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

} // namespace

std::vector<std::uint8_t> CDialogTemplate::Resource() const {
    std::vector<std::uint8_t> out;
    // DS_SETFONT announces the point size and face name written after the title; flag and fields
    // must stay together.
    PutLe(out, kWsChild | kDsSetFont, 4);
    PutLe(out, 0, 4); // extended style
    PutWord(out, static_cast<int>(m_items.size()));
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, m_cx);
    PutWord(out, m_cy);
    PutWord(out, 0);  // no menu
    PutWord(out, 0);  // the dialog class
    PutText(out, ""); // no title
    PutWord(out, m_pointSize);
    PutText(out, m_font);
    for (const StaticText& item : m_items) {
        // Pads before each item, not after the last. An item with the text "OK" takes 30 bytes, so
        // two zeros precede the next.
        AlignToDword(out);
        PutLe(out, kWsChild | kWsVisible, 4);
        PutLe(out, 0, 4);
        PutWord(out, item.x);
        PutWord(out, item.y);
        PutWord(out, item.cx);
        PutWord(out, item.cy);
        PutWord(out, kNoId);
        PutWord(out, kClassAtomMark);
        PutWord(out, kStaticClassAtom);
        PutText(out, item.text);
        PutWord(out, 0); // no creation data
    }
    return out;
}
