// A key as the readers look for it in a set file: its characters and the "=" after them,
// scrambled as they stand at the start of a line, so that lines are compared without being
// unscrambled and only the value of the line that matches is.
#pragma once

#include "set/CSetFileImage.h"
#include "set/SetFileKey.h"
#include "set/SetFileLine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class CSetFileKey {
public:
    explicit CSetFileKey(std::string_view key);

    // True when the line's key is this key. A line's key is what stands before its first "=",
    // when that is not its first character, no NUL stands before it and the line is no section
    // line; so a key that is empty, begins with "[" or holds "=", a NUL or a line feed, or is too
    // long for a line, heads no line.
    bool Heads(const CSetFileImage& image, const SetFileLine& line) const {
        return HeadsAt(image.Data() + line.offset, line.length);
    }
    // The same for the line of `length` characters at `start` in an image.
    bool HeadsAt(const unsigned char* start, std::size_t length) const {
        if (length < m_length) {
            return false;
        }
        std::uint64_t head = 0;
        std::memcpy(&head, start, sizeof(head)); // an image can be read past its end
        return (head & m_headMask) == m_head &&
               (m_length <= sizeof(head) ||
                std::memcmp(start + sizeof(head), m_scrambled + sizeof(head),
                            m_length - sizeof(head)) == 0);
    }

    // Room for a value as ValueOf unscrambles it, 16 characters at a time.
    struct ValueText {
        char text[SET_FILE_LINE_LIMIT + 16];
    };

    // The value of a line this key heads: its characters after the "=", unscrambled into
    // `value`, up to a NUL (which ends the text the readers hand out) or the end of the line.
    std::string_view ValueOf(const CSetFileImage& image, const SetFileLine& line,
                             ValueText& value) const {
        return ValueAfter(image, line, m_length, value);
    }
    // True when the value of a line this key heads is empty.
    bool HasEmptyValue(const CSetFileImage& image, const SetFileLine& line) const {
        return HasEmptyValueAfter(image, line, m_length);
    }

    // The same for a line whose key and "=" take its first `keyLength` characters.
    static std::string_view ValueAfter(const CSetFileImage& image, const SetFileLine& line,
                                       std::size_t keyLength, ValueText& value);
    static bool HasEmptyValueAfter(const CSetFileImage& image, const SetFileLine& line,
                                   std::size_t keyLength) {
        return line.length == keyLength || (image.Data()[line.offset + keyLength] ^
                                            SetFileKeyAt(static_cast<int>(keyLength))) == 0;
    }

private:
    // Longer than any line: the length of a key that heads none.
    static constexpr std::size_t kNoLine = SET_FILE_LINE_LIMIT + 1;

    std::size_t m_length = kNoLine; // of the key and its "="
    std::uint64_t m_head = 0;       // the first (up to) 8 scrambled bytes, and which of them count
    std::uint64_t m_headMask = 0;
    // The key and its "=" scrambled; the rest is left unset, so that a key is quick to make: the
    // thumbnail pass makes five for every entry.
    unsigned char m_scrambled[SET_FILE_LINE_LIMIT];
};
