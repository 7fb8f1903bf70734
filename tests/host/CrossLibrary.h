// The functions of the two test libraries: one stands for the host's player, the other for
// the component that calls it.
#pragma once

#include "host/CINException.h"

#include <typeinfo>

#define KOVTEST_EXPORT __attribute__((visibility("default")))

inline constexpr LONG kPlayerErrorCode = 0x5A17;
inline constexpr char kPlayerErrorMessage[] = "Disc of r\xE9gion 2 in a player of region 1";

// host_test_player: a player call that fails as the host's player does, by throwing a new
// CINException with the code and message above.
KOVTEST_EXPORT void PlayerCallThatFails();
KOVTEST_EXPORT const std::type_info& PlayerSideExceptionType();

// host_test_component: the component's guards around a player call. Each deletes what it
// caught. True, with the record copied, when the call threw a CINException*.
KOVTEST_EXPORT bool GuardCatchingINException(void (*call)(), INErrorRecord* record);
// The run-time class name of the CException* the call threw, or null when it threw none.
KOVTEST_EXPORT const char* GuardCatchingException(void (*call)());
KOVTEST_EXPORT const std::type_info& ComponentSideExceptionType();
