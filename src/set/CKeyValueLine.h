// The key=value syntax shared by set files and plain files.
#pragma once

#include <string>
#include <string_view>

class CKeyValueLine {
public:
    // Splits a line at its first "=". False for a section line (first character "["), a line
    // without "=" and a line that begins with "=". Nothing is trimmed. The line is text: a NUL
    // byte ends it, as it ends the text the readers hand out.
    static bool Split(const std::string& line, std::string_view& key, std::string_view& value);
};
