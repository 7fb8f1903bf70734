/*
 * Runs a player call and catches what it throws, handing back a copied record or a class name,
 * since the exception is deleted before the guard returns.
 */
#include "CrossLibrary.h"

#include <cstring>

bool GuardCatchingINException(void (*call)(), INErrorRecord* record) {
    try {
        call();
    } catch (CINException* e) {
        std::memcpy(record, &e->m_error, sizeof *record);
        e->Delete();
        return true;
    }
    return false;
}

const char* GuardCatchingException(void (*call)()) {
    try {
        call();
    } catch (CException* e) {
        // Read before Delete; the name belongs to the class and outlives the exception.
        const char* name = e->GetRuntimeClass()->m_lpszClassName;
        e->Delete();
        return name;
    }
    return nullptr;
}

const std::type_info& ComponentSideExceptionType() {
    return typeid(CINException);
}
