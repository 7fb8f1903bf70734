// Loaded modules: which shared object holds an address, and its file.
#pragma once

#include "windef.h"

#include <string>

namespace kov {

class Module {
public:
    static HMODULE FromAddress(const void* address);
    // The main program's module, as FromAddress gives it for an address in the program.
    static HMODULE Program();
    // The Unix file of a module; the main program for null. Empty if the handle is no module.
    static std::string UnixFileName(HMODULE module);
};

} // namespace kov
