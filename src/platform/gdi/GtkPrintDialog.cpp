/*
 * Shows GTK's print dialog and turns the user's choice into a printer device context. The flags
 * decide whether the print-to-file printer is hidden and whether printing a selection is offered.
 * On OK, the chosen paper is converted to device pixels and handed to the new context together
 * with a destination for the print job. Any other response gives a null context.
 */
#include "platform/gdi/GtkPrintDialog.h"
#include "commdlg.h"
#include "platform/gdi/GtkPrintJobDestination.h"
#include "platform/gdi/PrinterDC.h"

#include <cmath>
#include <gtk/gtkunixprint.h>
#include <sstream>
#include <string>

namespace kov {

namespace {

// Leaves the "file" backend out of the dialog while it is open: that is its print-to-file
// printer.
class PrintToFileHidden {
public:
    // Saves the whole backend list for the destructor, then sets a copy without "file":
    // "file,cups" becomes "cups". An unset list is treated as an empty one.
    PrintToFileHidden() {
        GtkSettings* settings = gtk_settings_get_default();
        gchar* backends = nullptr;
        g_object_get(settings, "gtk-print-backends", &backends, nullptr);
        m_saved = backends ? backends : "";
        g_free(backends);
        std::string kept;
        std::istringstream list(m_saved);
        std::string name;
        while (std::getline(list, name, ',')) {
            if (name != "file" && !name.empty()) {
                kept += (kept.empty() ? "" : ",") + name;
            }
        }
        g_object_set(settings, "gtk-print-backends", kept.c_str(), nullptr);
    }
    ~PrintToFileHidden() {
        g_object_set(gtk_settings_get_default(), "gtk-print-backends", m_saved.c_str(), nullptr);
    }
    PrintToFileHidden(const PrintToFileHidden&) = delete;
    PrintToFileHidden& operator=(const PrintToFileHidden&) = delete;

private:
    std::string m_saved;
};

// The sheet's size in device pixels, always as it lies unrotated. Letter paper is 8.5 by 11
// inches, which at 600 dpi gives 5100 by 6600.
PaperSize PaperOf(GtkPageSetup* setup) {
    const double dpi = FontMetrics::kDeviceDpi;
    int width =
        static_cast<int>(std::lround(gtk_page_setup_get_paper_width(setup, GTK_UNIT_INCH) * dpi));
    int height =
        static_cast<int>(std::lround(gtk_page_setup_get_paper_height(setup, GTK_UNIT_INCH) * dpi));
    const GtkPageOrientation o = gtk_page_setup_get_orientation(setup);
    if (o == GTK_PAGE_ORIENTATION_LANDSCAPE || o == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE) {
        // GTK's width and height already follow the orientation, so landscape Letter arrives as
        // 6600 by 5100 and is swapped back.
        std::swap(width, height);
    }
    return PaperSize{width, height};
}

} // namespace

GtkPrintDialog::GtkPrintDialog(DWORD flags) : m_flags(flags) {}

std::unique_ptr<DeviceContext> GtkPrintDialog::Run() {
    // Declared before the dialog is made, so the shortened list is in place when GTK builds it,
    // and the old list returns only after the dialog is destroyed.
    std::unique_ptr<PrintToFileHidden> hidden;
    if (m_flags & PD_HIDEPRINTTOFILE) {
        hidden = std::make_unique<PrintToFileHidden>();
    }
    GtkWidget* widget = gtk_print_unix_dialog_new(nullptr, nullptr);
    GtkPrintUnixDialog* dialog = GTK_PRINT_UNIX_DIALOG(widget);
    // No current page to offer, and no selection.
    gtk_print_unix_dialog_set_current_page(dialog, -1);
    gtk_print_unix_dialog_set_support_selection(dialog, (m_flags & PD_NOSELECTION) == 0);
    gtk_print_unix_dialog_set_has_selection(dialog, FALSE);
    // Copies and collation are left to the printer (no manual capabilities).
    gtk_print_unix_dialog_set_manual_capabilities(dialog, GtkPrintCapabilities(0));

    std::unique_ptr<DeviceContext> dc;
    if (gtk_dialog_run(GTK_DIALOG(widget)) == GTK_RESPONSE_OK) {
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
        GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(dialog);
        // With any of the three missing there is nothing to print to, and the result stays null as
        // if the user had cancelled.
        if (printer != nullptr && settings != nullptr && setup != nullptr) {
            dc = std::make_unique<PrinterDC>(
                PaperOf(setup), std::make_unique<GtkPrintJobDestination>(printer, settings, setup));
        }
        // The dialog returns a new settings object that the caller must release; the printer and
        // page setup still belong to the dialog.
        if (settings != nullptr) {
            g_object_unref(settings);
        }
    }
    gtk_widget_destroy(widget);
    // Destroying the widget only queues part of the work, so pending events are handled here to
    // let the window vanish before the caller goes on. Other waiting GTK callbacks run here too.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    return dc;
}

} // namespace kov
