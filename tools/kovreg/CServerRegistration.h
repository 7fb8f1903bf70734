// Registers or unregisters an in-process server as regsvr32 does: loads the module and calls
// its DllRegisterServer or DllUnregisterServer.
#pragma once

#include "windef.h"

#include <string>

class CServerRegistration {
public:
    // A path with a backslash or a drive ("C:...") is a DOS path; anything else a Unix path,
    // taken from the current directory, which the module is loaded through.
    static std::string ModuleDosPath(const std::string& module, std::string* error);

    // Calls the export; false with the message in *error when the module cannot be loaded,
    // lacks the export or the export fails (its HRESULT in hexadecimal, and what it means
    // when it is one a registration gives).
    static bool Call(const std::string& dosPath, const char* exportName, std::string* error);

    // What a failed DllRegisterServer or DllUnregisterServer means for the registry, in words;
    // empty for a result without a known meaning.
    static std::string FailureMeaning(const char* exportName, HRESULT result);
};
