/*
 * Sends a finished PDF to a GTK printer and makes the asynchronous send look synchronous. A
 * document starts with CreateWorkFile, whose path the caller fills and then passes to Deliver or
 * to Discard. Deliver wraps the file in a print job and runs a main loop of its own until GTK's
 * callback reports the outcome.
 */
#include "platform/gdi/GtkPrintJobDestination.h"
#include "platform/gdi/PdfFolderPrinter.h"

#include <unistd.h>

namespace kov {

namespace {

// Lives on Deliver's stack while the job is sent, so Deliver must not return before OnJobSent has
// run.
struct SendState {
    GMainLoop* loop;
    bool ok;
};

void OnJobSent(GtkPrintJob*, gpointer data, const GError* error) {
    auto* state = static_cast<SendState*>(data);
    state->ok = error == nullptr;
    g_main_loop_quit(state->loop);
}

} // namespace

// References are taken here and dropped in the destructor, so the three objects outlive the
// caller's own references.
GtkPrintJobDestination::GtkPrintJobDestination(GtkPrinter* printer, GtkPrintSettings* settings,
                                               GtkPageSetup* setup)
    : m_printer(GTK_PRINTER(g_object_ref(printer))),
      m_settings(GTK_PRINT_SETTINGS(g_object_ref(settings))),
      m_setup(GTK_PAGE_SETUP(g_object_ref(setup))) {}

GtkPrintJobDestination::~GtkPrintJobDestination() {
    g_object_unref(m_setup);
    g_object_unref(m_settings);
    g_object_unref(m_printer);
}

std::optional<std::string> GtkPrintJobDestination::CreateWorkFile() {
    gchar* name = nullptr;
    const int fd = g_file_open_tmp("kovprint-XXXXXX.pdf", &name, nullptr);
    if (fd < 0) {
        return std::nullopt;
    }
    // Only the name is needed: the file is reopened by path, and creating it has already reserved
    // the name.
    close(fd);
    std::string path = name;
    g_free(name);
    return path;
}

bool GtkPrintJobDestination::Deliver(const std::string& workFile, const std::string& docName) {
    if (!gtk_printer_accepts_pdf(m_printer)) {
        return false;
    }
    // The whole document is always printed: the system offers no page choice.
    gtk_print_settings_set_print_pages(m_settings, GTK_PRINT_PAGES_ALL);
    const std::string title = PdfFolderPrinter::FileBaseName(docName);
    GtkPrintJob* job = gtk_print_job_new(title.c_str(), m_printer, m_settings, m_setup);
    bool ok = gtk_print_job_set_source_file(job, workFile.c_str(), nullptr);
    if (ok) {
        SendState state{g_main_loop_new(nullptr, FALSE), false};
        // Returns before the job is sent; OnJobSent runs from the loop below, stores the result
        // and ends the loop.
        gtk_print_job_send(job, OnJobSent, &state, nullptr);
        g_main_loop_run(state.loop);
        g_main_loop_unref(state.loop);
        ok = state.ok;
    }
    g_object_unref(job);
    unlink(workFile.c_str());
    return ok;
}

std::string GtkPrintJobDestination::DeliveredTo() const {
    const gchar* name = gtk_printer_get_name(m_printer);
    return name ? name : "";
}

void GtkPrintJobDestination::Discard(const std::string& workFile) {
    unlink(workFile.c_str());
}

} // namespace kov
