// The control's class object: it makes CKovdvd2Ctrl objects and writes or removes the control's
// registration.
#pragma once

#include "framework/COleObjectFactory.h"

class CKovdvd2CtrlFactory : public COleObjectFactory {
public:
    CKovdvd2CtrlFactory();

    BOOL UpdateRegistry(BOOL bRegister) override;
};
