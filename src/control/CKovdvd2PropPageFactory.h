// The property page's class object: it makes CKovdvd2PropPage objects and writes or removes the
// page's registration, which has no ProgID.
#pragma once

#include "framework/COleObjectFactory.h"

class CKovdvd2PropPageFactory : public COleObjectFactory {
public:
    CKovdvd2PropPageFactory();

    BOOL UpdateRegistry(BOOL bRegister) override;
};
