// The "{i}" and "{cd}" macros at the start of set-file values and paths.
#pragma once

#include <string>
#include <string_view>

class CPathMacros {
public:
    // A value that begins with "{i}" gets the installation path in place of those three
    // characters; otherwise one that begins with "{cd}" gets the CD path. Only the very start
    // counts, one replacement, no separator inserted.
    static std::string Expand(std::string_view value, const std::string& installPath,
                              const std::string& cdPath);
};
