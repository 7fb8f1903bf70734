/*
 * Scrambles text by XOR with a key byte chosen by the position in the line, and undoes it the same
 * way. Encode cuts the text at line feeds, cleans and checks each line and passes it to
 * ScrambleLine, while Decode runs over all bytes in one pass. Both directions must restart and
 * step the key alike, or the text no longer comes back.
 */
#include "set/CSetFileCodec.h"

#include "set/SetFileKey.h"

#include <cstddef>

std::string CSetFileCodec::ScrambleLine(const std::string& line, bool withLineFeed) {
    std::string out;
    out.reserve(line.size() + 1);
    int position = 0;
    for (const char c : line) {
        out.push_back(static_cast<char>(static_cast<BYTE>(c) ^ SetFileKeyAt(position)));
        // Positions run from 0 to 255, so the 257th character takes the key of position 0 again.
        position = (position + 1) % 256;
    }
    if (withLineFeed) {
        out.push_back(static_cast<char>(static_cast<BYTE>('\n') ^ SetFileKeyAt(position)));
    }
    return out;
}

CSetFileCodec::Encoded CSetFileCodec::Encode(const std::string& plain) {
    Encoded result;
    std::size_t carriageReturns = 0;
    std::size_t firstCarriageReturnLine = 0;
    std::size_t lineNumber = 1;
    std::size_t start = 0;
    // A text that ends in a line feed stops here without an extra empty line; an empty text
    // succeeds with no bytes.
    while (start < plain.size()) {
        const std::size_t end = plain.find('\n', start);
        const bool withLineFeed = end != std::string::npos;
        std::string line = plain.substr(start, withLineFeed ? end - start : std::string::npos);
        std::string stripped;
        for (const char c : line) {
            // Carriage returns go before the length check, so they do not count towards the limit.
            if (c == '\r') {
                if (carriageReturns++ == 0) {
                    firstCarriageReturnLine = lineNumber;
                }
            } else {
                stripped.push_back(c);
            }
        }
        const std::size_t limit = SET_FILE_LINE_LIMIT;
        if (stripped.size() > limit || (stripped.size() == limit && withLineFeed)) {
            result.error = "line " + std::to_string(lineNumber) + ": " +
                           std::to_string(stripped.size()) +
                           " characters; a set-file line holds at most 259 characters before "
                           "its line feed (260 on a last line without one)";
            // Earlier lines are already in the result; clearing them keeps a refused text from
            // yielding a partial file.
            result.bytes.clear();
            return result;
        }
        result.bytes += ScrambleLine(stripped, withLineFeed);
        if (!withLineFeed) {
            break;
        }
        start = end + 1;
        ++lineNumber;
    }
    if (carriageReturns > 0) {
        result.warnings.push_back("removed " + std::to_string(carriageReturns) +
                                  " carriage return(s), the first on line " +
                                  std::to_string(firstCarriageReturnLine));
    }
    result.ok = true;
    return result;
}

std::string CSetFileCodec::Decode(const std::string& bytes) {
    std::string plain;
    plain.reserve(bytes.size());
    int position = 0;
    for (const char c : bytes) {
        const char ch = static_cast<char>(static_cast<BYTE>(c) ^ SetFileKeyAt(position));
        plain.push_back(ch);
        // The unscrambled character is tested, because the line feed is scrambled as well and the
        // stored byte would not show it.
        position = ch == '\n' ? 0 : (position + 1) % 256;
    }
    return plain;
}
