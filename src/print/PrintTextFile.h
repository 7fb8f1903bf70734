// The channel window's printing entry: prints a text file on a printer the user picks.
#pragma once

#include "windef.h"

// Whatever happens, nothing is shown and nothing is returned. The file is read once the user has
// chosen the printer, so what is printed is the file as it is then: one that cannot be opened
// prints nothing (its one page is given up, and the printer drops a document without pages), an
// empty one a blank page. Called while a print job runs (from a nested main loop of that job),
// it prints nothing. The path stays the caller's in every case.
void PrintTextFile(LPCSTR path);
