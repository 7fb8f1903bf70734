// The channel window's printing entry: prints a text file on a printer the user picks.
#pragma once

#include "windef.h"

// Whatever happens, nothing is shown and nothing is returned. Called while a print job runs
// (from a nested main loop of that job), it prints nothing. The path stays the caller's in every
// case.
void PrintTextFile(LPCSTR path);
