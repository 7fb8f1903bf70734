// libFuzzer target: the INI parser must take any bytes, and what it lists it must find.
#include "platform/files/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kov::IniFile ini(text);
    for (const std::string& section : ini.SectionNames()) {
        for (const std::string& key : ini.KeyNames(section)) {
            if (!ini.Value(section, key)) {
                std::abort();
            }
        }
    }
    ini.Value("Marrowdeck", "id");
    return 0;
}
