#include "framework/AfxFrameworkStrings.h"

#include "kov/kovplatform.h"
#include "kov/kovstringtable.h"
#include "winuser.h"

namespace {

constexpr kov::StringTableEntry kFrameworkStrings[] = {
    {AFX_IDS_PROPERTIES_VERB, "&Properties"},
};

// Any address of the framework's own, to find its module by; the table's name could be bound
// to another module's table of that name.
const char kAnchor = 0;

} // namespace

KOV_DEFINE_STRING_TABLE(kFrameworkStrings)

std::string AfxLoadFrameworkString(UINT id) {
    // The framework's strings are short: one buffer holds any of them.
    char buffer[256] = {};
    const HMODULE framework = kov::ModuleFromAddress(&kAnchor);
    const int length = ::LoadStringA(framework, id, buffer, static_cast<int>(sizeof buffer));
    return std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}
