// The framework's own string resources, which it uses whatever module is current: the names it
// gives to the verbs and pages of every control.
#pragma once

#include "windef.h"

#include <string>

// The name of the verb that shows a control's property pages.
constexpr UINT AFX_IDS_PROPERTIES_VERB = 0xFE41;

// A string of the framework's own table; empty when it has none of that number.
std::string AfxLoadFrameworkString(UINT id);
