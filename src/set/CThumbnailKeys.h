// The keys of one title entry's record, "name_" i, "label_" i, "html_" i, "banner_" i and
// "ver_" i, and the entry count "n", scrambled as they stand at the start of a line: a line's key
// is told from its first bytes with one look, without unscrambling it. Quick to make, since a
// pass over many entries makes one set for every entry.
#pragma once

#include "set/CSetFileImage.h"
#include "set/CSetFileLines.h"
#include "set/CThumbNail.h"
#include "set/SetFileLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CThumbnailKeys {
public:
    enum Field { kName, kLabel, kHtml, kBanner, kVer, kCount, kNoField };

    // The keys of entry `entry`, its number written as "%d" writes it.
    explicit CThumbnailKeys(int entry);

    // Goes on through `lines` to the next line whose key is the count or one of the entry's
    // fields, and tells which; kNoField once the lines are done.
    Field FindNext(CSetFileLines& lines, const CSetFileImage& image, SetFileLine& line) const;

    // The characters of a field's key (or the count's) and its "=".
    std::size_t KeyLength(Field field) const { return m_keys[field].length; }
    // The record's string that a field's line sets (not for the count).
    static std::string CThumbNail::*Member(Field field);

private:
    // Room for the longest key: "banner_", a minus sign, ten digits and the "=".
    static constexpr std::size_t kKeyRoom = 32;

    // The bytes after a key are left unset, since its mask leaves them out: setting them would
    // cost a pass over many entries more than its reading.
    struct ScrambledKey {
        alignas(16) unsigned char bytes[kKeyRoom];
        std::uint32_t mask;   // bit j set for each character of the key and its "="
        std::uint32_t length; // longer than any line for kNoField, which heads none
    };

    void SetKey(Field field, const unsigned char (&scrambledName)[8], std::size_t nameLength,
                std::string_view number);
    bool Heads(Field field, const unsigned char* line, std::size_t length) const;

    ScrambledKey m_keys[kNoField + 1];
};
