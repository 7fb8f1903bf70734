// String resources for the system code, as the class library's string LoadString gives them.
#pragma once

#include "windef.h"

#include <string>

// String id of the current resource module (AfxGetResourceHandle), whole however long it is;
// empty when it is missing.
std::string AfxLoadString(UINT id);
