// Class identifiers as registry key names: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include "unknwn.h"

#include <optional>
#include <string>
#include <string_view>

namespace kov {

class GuidText {
public:
    // Upper case, with braces: 38 characters.
    static std::string Format(REFGUID guid);
    // Exactly that form, hexadecimal digits in either case; nothing for anything else.
    static std::optional<GUID> Parse(std::string_view text);
};

} // namespace kov
