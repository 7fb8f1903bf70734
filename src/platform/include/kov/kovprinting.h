// Linux-side settings of printing: the device table and the test seams of the print dialog.
//
// Which printer PrintDlgA offers:
// - with a display (GTK can open one), GTK's print dialog; a chosen printer gets a GTK print job;
// - without one, or when the environment variable KOV_PRINT_DIALOG is "headless", the printer
//   configured for the prefix in <prefix>/printer.ini (PrinterConfig.h) answers at once: each
//   job becomes one PDF file in its folder. Without that file the dialog counts as cancelled.
#pragma once

#include "commdlg.h"
#include "platform/gdi/DeviceContext.h"

#include <functional>
#include <memory>
#include <string>

namespace kov {

// Gives a device context a handle; DeleteDC destroys it.
HDC AttachDeviceContext(std::unique_ptr<DeviceContext> dc);
// The context behind a handle, or null for a handle that is not (or no longer) one.
DeviceContext* FindDeviceContext(HDC hdc);

// Replaces the printer choice of PrintDlgA: the function returns the chosen device, or null for
// a cancelled dialog. For tests.
using PrintDialogOverride = std::function<std::unique_ptr<DeviceContext>(const PRINTDLGA& pd)>;
void OverridePrintDialog(PrintDialogOverride chooser);
void ClearPrintDialogOverride();

// What printing in this process has done so far, for a program that prints for a user and must
// tell them what came of it (PrintTextFile itself reports nothing).
struct PrintActivity {
    unsigned printersChosen = 0;     // print dialogs that gave a printer
    unsigned documentsDelivered = 0; // documents that a printer took
    std::string lastDelivery;        // where the last one went: its PDF file, or the printer's name
};
PrintActivity CurrentPrintActivity();

} // namespace kov
