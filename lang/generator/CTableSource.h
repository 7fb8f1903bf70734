// The C++ source of a language library: its entries as the string table that the library
// exports (kov/kovstringtable.h).
#pragma once

#include "CLanguageFile.h"

#include <string>
#include <vector>

class CTableSource {
public:
    // `origin` names the text file in the source's opening comment.
    static std::string Write(const std::vector<CLanguageFile::Entry>& entries,
                             const std::string& origin);

    // A string literal of the bytes: printable ASCII as it is, every other byte, the quote and
    // the backslash as \xNN, each escape ending its literal so that no following hex digit
    // joins it ("Men\xFC" "e" rather than "Men\xFCe").
    static std::string Literal(const std::string& bytes);
};
