/*
 * Collects bytes into lines and searches those lines for a key. Both entry points start at the
 * stream's current position and move it on, so a second search begins after the line that matched.
 */
#include "set/CLineReader.h"

#include "set/CKeyValueLine.h"
#include "set/SetFileKey.h"

namespace {

// The stream belongs to one caller for the whole read, so it is read without per-byte locking.
bool ReadLine(FILE* stream, std::string& line) {
    char text[PLAIN_FILE_LINE_LIMIT];
    int position = 0;
    bool readAny = false;
    // A line that fills the limit leaves its line feed unread, so the next call returns an empty
    // line.
    while (position < PLAIN_FILE_LINE_LIMIT) {
        const int c = getc_unlocked(stream);
        if (c == EOF) {
            break;
        }
        // Set before the line feed test, so that an empty line still counts as read.
        readAny = true;
        if (c == '\n') {
            break;
        }
        text[position++] = static_cast<char>(c);
    }
    line.assign(text, static_cast<std::size_t>(position));
    return readAny;
}

} // namespace

bool CLineReader::ReadPlainLine(FILE* stream, std::string& line) {
    return ReadLine(stream, line);
}

bool CLineReader::FindPlainValue(FILE* stream, std::string_view key, std::string& value) {
    std::string line;
    while (ReadLine(stream, line)) {
        std::string_view lineKey;
        std::string_view lineValue;
        if (CKeyValueLine::Split(line, lineKey, lineValue) && lineKey == key) {
            value.assign(lineValue);
            return true;
        }
    }
    return false;
}
