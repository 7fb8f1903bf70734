// PrintDlgA: the printer choice, through GTK's dialog, the prefix's printer, or a test's choice.
#include "commdlg.h"
#include "kov/kovplatform.h"
#include "kov/kovprinting.h"
#include "platform/gdi/GtkPrintDialog.h"
#include "platform/gdi/PdfFolderPrinter.h"
#include "platform/gdi/PrintActivityLog.h"
#include "platform/gdi/PrinterConfig.h"
#include "platform/gdi/PrinterDC.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <gtk/gtk.h>
#include <mutex>

namespace {

std::mutex overrideMutex;
kov::PrintDialogOverride dialogOverride;

// Hands out a copy so that the chooser runs after the lock is released. Run under the lock, a
// chooser that called OverridePrintDialog or ClearPrintDialogOverride would block on the mutex its
// own thread holds.
kov::PrintDialogOverride CurrentOverride() {
    std::lock_guard lock(overrideMutex);
    return dialogOverride;
}

// The value "headless" is tested before GTK is touched. Otherwise gtk_init_check decides: it
// reports a missing display as false, where gtk_init would end the process.
bool HasDisplay() {
    const char* forced = std::getenv("KOV_PRINT_DIALOG");
    if (forced != nullptr && std::strcmp(forced, "headless") == 0) {
        return false;
    }
    return gtk_init_check(nullptr, nullptr);
}

std::unique_ptr<kov::DeviceContext> PrefixPrinter() {
    std::optional<kov::PrinterConfig> config = kov::PrinterConfig::Load(kov::PrefixPath());
    if (!config) {
        return nullptr; // no printer: the dialog counts as cancelled
    }
    return std::make_unique<kov::PrinterDC>(
        config->paper, std::make_unique<kov::PdfFolderPrinter>(config->pdfFolder));
}

} // namespace

namespace kov {

void OverridePrintDialog(PrintDialogOverride chooser) {
    std::lock_guard lock(overrideMutex);
    dialogOverride = std::move(chooser);
}

void ClearPrintDialogOverride() {
    std::lock_guard lock(overrideMutex);
    dialogOverride = nullptr;
}

} // namespace kov

// An override goes first, even on a machine with a display; the prefix's printer is used only when
// there is neither override nor display.
BOOL PrintDlgA(LPPRINTDLGA pd) {
    if (pd == nullptr || pd->lStructSize != sizeof(PRINTDLGA)) {
        return FALSE;
    }
    std::unique_ptr<kov::DeviceContext> dc;
    try {
        if (kov::PrintDialogOverride chooser = CurrentOverride()) {
            dc = chooser(*pd);
        } else if (HasDisplay()) {
            dc = kov::GtkPrintDialog(pd->Flags).Run();
        } else {
            dc = PrefixPrinter();
        }
    } catch (const std::exception&) {
        // No printer font on this machine: there is no printer to offer.
        return FALSE;
    }
    // A null context from whichever way was taken counts as cancelled, and no choice is logged.
    if (!dc) {
        return FALSE;
    }
    kov::PrintActivityLog::Instance().NotePrinterChosen();
    // Without PD_RETURNDC the context dies with this call and hDC keeps its value, yet the choice
    // has been counted.
    if (pd->Flags & PD_RETURNDC) {
        pd->hDC = kov::AttachDeviceContext(std::move(dc));
    }
    pd->nCopies = 1;
    return TRUE;
}
