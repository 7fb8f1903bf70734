// Class identifiers as text, and the ProgIDs registered for them.
#include "combaseapi.h"
#include "platform/com/ClassesRoot.h"
#include "platform/com/GuidText.h"
#include "platform/com/WideText.h"

#include <algorithm>

namespace {

constexpr int kGuidUnits = 39; // with the terminating zero

// The class identifier is the default value of the CLSID subkey, still as text; the caller parses
// it. Nothing comes back when the key or value is missing.
std::optional<std::string> ClassOfProgId(const std::string& progId) {
    return kov::ClassesRoot::ReadString(progId + "\\CLSID");
}

} // namespace

// The count returned includes the terminating zero: 39 on success, for 38 characters of text. A
// buffer of 38 units is too small, gives 0 and is left untouched.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    if (lpsz == nullptr || cchMax < kGuidUnits) {
        return 0;
    }
    const std::string text = kov::GuidText::Format(rguid);
    std::copy(text.begin(), text.end(), lpsz);
    lpsz[text.size()] = u'\0';
    return kGuidUnits;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (pclsid == nullptr) {
        return E_INVALIDARG;
    }
    *pclsid = CLSID{};
    if (lpsz == nullptr) {
        return CO_E_CLASSSTRING;
    }
    // Only ASCII can be a digit or brace; anything wider must not wrap to one.
    std::string text;
    for (const OLECHAR* p = lpsz; *p != u'\0'; ++p) {
        // Checked before the cast below: U+0130 cut to eight bits would be 0x30, the digit '0',
        // and a malformed identifier could parse.
        if (*p > 0x7F) {
            return CO_E_CLASSSTRING;
        }
        text += static_cast<char>(*p);
    }
    const std::optional<GUID> parsed = kov::GuidText::Parse(text);
    if (!parsed) {
        return CO_E_CLASSSTRING;
    }
    *pclsid = *parsed;
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (lpszProgID == nullptr || lpclsid == nullptr) {
        return E_INVALIDARG;
    }
    *lpclsid = CLSID{};
    const std::string progId = kov::WideText::ToNarrow(lpszProgID);
    if (progId.empty()) {
        return CO_E_CLASSSTRING;
    }
    std::optional<std::string> clsid = ClassOfProgId(progId);
    if (!clsid) {
        // A ProgID without a version names its current one; one step, so no loop can form.
        if (const std::optional<std::string> current =
                kov::ClassesRoot::ReadString(progId + "\\CurVer")) {
            clsid = ClassOfProgId(*current);
        }
    }
    // A ProgID that leads to no class and a CLSID value that is not a well-formed identifier end
    // in the same error, with the null CLSID stored above left in place.
    const std::optional<GUID> parsed = clsid ? kov::GuidText::Parse(*clsid) : std::nullopt;
    if (!parsed) {
        return CO_E_CLASSSTRING;
    }
    *lpclsid = *parsed;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (lplpszProgID == nullptr) {
        return E_INVALIDARG;
    }
    *lplpszProgID = nullptr;
    const std::optional<std::string> progId =
        kov::ClassesRoot::ReadString("CLSID\\" + kov::GuidText::Format(clsid) + "\\ProgID");
    // An empty value is treated like a missing one, so success means a ProgID with text.
    if (!progId || progId->empty()) {
        return REGDB_E_CLASSNOTREG;
    }
    *lplpszProgID = kov::WideText::ToTaskMemory(kov::WideText::ToWide(*progId));
    // By COM's convention the caller frees the string with CoTaskMemFree. A null result here can
    // only come from the copy, since the lookup has already succeeded.
    return *lplpszProgID != nullptr ? S_OK : E_OUTOFMEMORY;
}
