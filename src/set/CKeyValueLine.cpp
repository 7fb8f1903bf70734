/*
 * Cuts a line into two views without copying, so key and value are valid only while the caller's
 * string lives unchanged.
 */
#include "set/CKeyValueLine.h"

#include <cstring>

bool CKeyValueLine::Split(const std::string& line, std::string_view& key, std::string_view& value) {
    const std::string_view text(line.c_str(), std::strlen(line.c_str()));
    if (text.empty() || text.front() == '[') {
        return false;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        return false;
    }
    key = text.substr(0, equals);
    // Later "=" signs stay in the value: "a=b=c" gives "a" and "b=c".
    value = text.substr(equals + 1);
    return true;
}
