// The COM library as system code includes it.
#pragma once

#include "combaseapi.h"
