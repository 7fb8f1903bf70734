/*
 * Raises a heap-allocated CINException by pointer and hands out the type_info of the class itself,
 * for comparison across a library boundary.
 */
#include "CrossLibrary.h"

void PlayerCallThatFails() {
    // What is thrown is a CINException*, so a handler for the class by value or reference does not
    // match it.
    throw new CINException(kPlayerErrorCode, kPlayerErrorMessage);
}

const std::type_info& PlayerSideExceptionType() {
    return typeid(CINException);
}
