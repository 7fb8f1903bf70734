// Prints a key with everything below it: each value as "name = TYPE: data" under its key, then
// each subkey by name, indented two spaces a level. The default value is shown as "@".
#pragma once

#include "windef.h"

#include <ostream>
#include <string>

class CKeyTree {
public:
    // The registry's result of opening the key (ERROR_SUCCESS when it was printed).
    static LONG Print(HKEY root, const std::string& subKey, const std::string& title,
                      std::ostream& out);

private:
    static void PrintValues(HKEY key, const std::string& indent, std::ostream& out);
    static void PrintSubKeys(HKEY key, const std::string& indent, std::ostream& out);
};
