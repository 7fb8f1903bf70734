/*
 * Looks up message rows by walking the chain of tables from the object's own to the one defined
 * here, which is empty and has no base.
 */
#include "framework/CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {
constexpr UINT kWmCommand = 0x0111;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT id, UINT code) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != 0; ++e) {
            if (e->nMessage != message) {
                continue;
            }
            // Identifiers match as an inclusive range: a row from 100 to 105 takes 105 but not
            // 106. Other messages match on their number alone.
            if (message == kWmCommand && (e->nCode != code || id < e->nID || id > e->nLastID)) {
                continue;
            }
            return e;
        }
    }
    return nullptr;
}
