#include "framework/AfxFrameworkStrings.h"

#include <string_view>

namespace {

struct FrameworkString {
    UINT id;
    std::string_view text;
};

// Held inside the framework rather than exported as a module's string table: every component
// module exports one of those under the same name.
constexpr FrameworkString kFrameworkStrings[] = {
    {AFX_IDS_PROPERTIES_VERB, "&Properties"},
};

} // namespace

std::string AfxLoadFrameworkString(UINT id) {
    for (const FrameworkString& entry : kFrameworkStrings) {
        if (entry.id == id) {
            return std::string(entry.text);
        }
    }
    return {};
}
