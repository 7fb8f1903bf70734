// Any bytes as a .reg file: no crash, and whatever a file loads as is written back so that it
// loads again as the same tree.
#include "platform/registry/RegFileFormat.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kov::RegistryKey top("");
    if (kov::RegFileFormat::Apply(bytes, top)) {
        return 0;
    }
    const std::string written = kov::RegFileFormat::Serialize(top);
    kov::RegistryKey again("");
    if (const auto error = kov::RegFileFormat::Apply(written, again)) {
        std::fprintf(stderr, "written file does not load: line %zu: %s\n", error->line,
                     error->message.c_str());
        std::abort();
    }
    if (kov::RegFileFormat::Serialize(again) != written) {
        std::fprintf(stderr, "written file loads as a different tree\n");
        std::abort();
    }
    return 0;
}
