// The class library's array of untyped pointers; the standard vector does the job.
#pragma once

#include <vector>

using CPtrArray = std::vector<void*>;
