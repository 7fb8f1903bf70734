#include "set/CLineReader.h"

#include "set/CKeyValueLine.h"
#include "set/SetFileKey.h"

namespace {

// The stream belongs to one caller for the whole read, so it is read without per-byte locking.
template <bool Scrambled, int Limit> bool ReadLine(FILE* stream, std::string& line) {
    char text[Limit];
    int position = 0;
    bool readAny = false;
    while (position < Limit) {
        const int c = getc_unlocked(stream);
        if (c == EOF) {
            break;
        }
        readAny = true;
        char ch = static_cast<char>(c);
        if constexpr (Scrambled) {
            ch = static_cast<char>(static_cast<BYTE>(c) ^ SetFileKeyAt(position));
        }
        if (ch == '\n') {
            break;
        }
        text[position++] = ch;
    }
    line.assign(text, static_cast<std::size_t>(position));
    return readAny;
}

using LineReadFn = bool (*)(FILE*, std::string&);

bool FindValue(LineReadFn readLine, FILE* stream, std::string_view key, std::string& value) {
    std::string line;
    while (readLine(stream, line)) {
        std::string_view lineKey;
        std::string_view lineValue;
        if (CKeyValueLine::Split(line, lineKey, lineValue) && lineKey == key) {
            value.assign(lineValue);
            return true;
        }
    }
    return false;
}

} // namespace

bool CLineReader::ReadSetFileLine(FILE* stream, std::string& line) {
    return ReadLine<true, SET_FILE_LINE_LIMIT>(stream, line);
}

bool CLineReader::ReadPlainLine(FILE* stream, std::string& line) {
    return ReadLine<false, PLAIN_FILE_LINE_LIMIT>(stream, line);
}

bool CLineReader::FindSetFileValue(FILE* stream, std::string_view key, std::string& value) {
    return FindValue(&CLineReader::ReadSetFileLine, stream, key, value);
}

bool CLineReader::FindPlainValue(FILE* stream, std::string_view key, std::string& value) {
    return FindValue(&CLineReader::ReadPlainLine, stream, key, value);
}
