// Registers or unregisters an in-process server as regsvr32 does: loads the module and calls
// its DllRegisterServer or DllUnregisterServer.
#pragma once

#include <string>

class CServerRegistration {
public:
    // A path with a backslash or a drive ("C:...") is a DOS path; anything else a Unix path,
    // taken from the current directory, which the module is loaded through.
    static std::string ModuleDosPath(const std::string& module, std::string* error);

    // Calls the export; false with the message in *error when the module cannot be loaded,
    // lacks the export or the export fails (its HRESULT in hexadecimal).
    static bool Call(const std::string& dosPath, const char* exportName, std::string* error);
};
