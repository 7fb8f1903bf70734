/*
 * Gives CException its run-time class record, with CObject as its base.
 */
#include "framework/CException.h"

IMPLEMENT_DYNAMIC(CException, CObject)
