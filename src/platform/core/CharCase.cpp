// Letter case of 8-bit text in the system code page.
#include "platform/core/Cp1252.h"
#include "winuser.h"

DWORD CharLowerBuffA(LPSTR text, DWORD length) {
    if (text == nullptr) {
        return 0;
    }
    for (DWORD i = 0; i < length; ++i) {
        text[i] = kov::Cp1252::ToLower(text[i]);
    }
    return length;
}
