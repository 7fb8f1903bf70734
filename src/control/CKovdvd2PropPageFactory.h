// The property page's class object: it makes CKovdvd2PropPage objects and writes or removes the
// page's registration, which has its type name and no ProgID.
#pragma once

#include "framework/COleObjectFactory.h"

class CKovdvd2PropPageFactory : public COleObjectFactory {
public:
    CKovdvd2PropPageFactory();

    UINT GetUserTypeNameID() const override;
    BOOL UpdateRegistry(BOOL bRegister) override;
};
