// The prefix folder: where it is and its default layout.
#pragma once

#include <string>

namespace kov {

class Prefix {
public:
    // $KOV_PREFIX, else $HOME/.kov; created with the default layout the first time it is used.
    static std::string Path();
    static std::string DosDevicesPath() { return Path() + "/dosdevices"; }
    static std::string RegistryFilePath() { return Path() + "/system.reg"; }
    static void Forget();

private:
    static std::string Locate();
    static void CreateDefaultLayout(const std::string& root);
};

} // namespace kov
