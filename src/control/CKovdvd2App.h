// The module object: its start lets the module's windows hold controls, which the browser pane
// needs for its web browser control.
#pragma once

#include "framework/COleControlModule.h"

class CKovdvd2App : public COleControlModule {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};
