// The channel window's printing entry: prints a text file on a printer the user picks.
#pragma once

#include "windef.h"

// Whatever happens, nothing is shown and nothing is returned.
void PrintTextFile(LPCSTR path);
