// GTK's print dialog, shown with no owner window, for PrintDlgA on a machine with a display.
#pragma once

#include "platform/gdi/DeviceContext.h"

#include <memory>

namespace kov {

class GtkPrintDialog {
public:
    explicit GtkPrintDialog(DWORD flags);

    // Runs the dialog modally. The chosen printer's context, or null when the user cancelled.
    std::unique_ptr<DeviceContext> Run();

private:
    DWORD m_flags;
};

} // namespace kov
