/*
 * Converts 8-bit text to an automation string in two passes, one to measure and one to fill.
 */
#include "channel/HostCalls.h"

#include "winnls.h"

namespace channel {

BSTR NewAutomationString(const std::string& text) {
    const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0); // with NUL
    if (units <= 0) {
        return nullptr;
    }
    // The allocation adds its own NUL: "abc" measures 4 units, is allocated with length 3 and has
    // room for all 4.
    BSTR bstr = SysAllocStringLen(nullptr, static_cast<UINT>(units - 1));
    if (bstr != nullptr) {
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, bstr, units);
    }
    return bstr;
}

} // namespace channel
