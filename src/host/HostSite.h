// The host's site object, given to the channel when it is opened. The channel holds it without
// a reference and queries it for IDispatch (OpenInetChannel) and IHostBanner before each use.
#pragma once

#include "unknwn.h"

using HostSite = IUnknown;
