// Common dialogs: the print dialog.
#pragma once

#include "windef.h"

// PrintDlgA flags.
constexpr DWORD PD_ALLPAGES = 0x0;
constexpr DWORD PD_SELECTION = 0x1;
constexpr DWORD PD_PAGENUMS = 0x2;
constexpr DWORD PD_NOSELECTION = 0x4;
constexpr DWORD PD_NOPAGENUMS = 0x8;
constexpr DWORD PD_PRINTTOFILE = 0x20;
constexpr DWORD PD_RETURNDC = 0x100;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x40000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x100000;

// The print dialog record with the members this system uses. Windows packs it into 66 bytes
// with 4-byte pointers; here handles are 8 bytes, so callers set lStructSize to
// sizeof(PRINTDLGA).
struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HANDLE hDevMode;
    HANDLE hDevNames;
    HDC hDC; // the chosen printer's context, with PD_RETURNDC
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
};
using LPPRINTDLGA = PRINTDLGA*;

// Shows the print dialog (or, without a display, asks the printer configured for the prefix).
// Non-zero when a printer was chosen; FALSE when the user cancelled or there is no printer.
BOOL PrintDlgA(LPPRINTDLGA pd);
