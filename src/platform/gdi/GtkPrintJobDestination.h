// A printer chosen in GTK's print dialog: the finished PDF goes to it as a GTK print job (for
// CUPS printers, a CUPS job with the dialog's settings).
#pragma once

#include "platform/gdi/PrintDestination.h"

#include <gtk/gtkunixprint.h>

namespace kov {

class GtkPrintJobDestination : public PrintDestination {
public:
    // Takes a reference to each of the three.
    GtkPrintJobDestination(GtkPrinter* printer, GtkPrintSettings* settings, GtkPageSetup* setup);
    ~GtkPrintJobDestination() override;

    std::optional<std::string> CreateWorkFile() override;
    // Sends the file and waits until GTK has handed it to the printer.
    bool Deliver(const std::string& workFile, const std::string& docName) override;
    void Discard(const std::string& workFile) override;
    // The printer's name.
    std::string DeliveredTo() const override;

    GtkPrintJobDestination(const GtkPrintJobDestination&) = delete;
    GtkPrintJobDestination& operator=(const GtkPrintJobDestination&) = delete;

private:
    GtkPrinter* m_printer;
    GtkPrintSettings* m_settings;
    GtkPageSetup* m_setup;
};

} // namespace kov
