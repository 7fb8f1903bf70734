#include "platform/windows/GtkMessageBox.h"

#include <gtk/gtk.h>

#include <memory>
#include <utility>
#include <vector>

namespace kov::detail {

namespace {

// The dialogs whose loops run, innermost last.
std::vector<GtkWidget*>& Running() {
    static std::vector<GtkWidget*> running;
    return running;
}

std::function<void(GtkWidget*)>& PendingInspection() {
    static std::function<void(GtkWidget*)> inspect;
    return inspect;
}

struct Inspection {
    GtkWidget* dialog; // a reference of its own
    std::function<void(GtkWidget*)> inspect;
};

gboolean InspectAndAnswer(gpointer data) {
    std::unique_ptr<Inspection> inspection(static_cast<Inspection*>(data));
    inspection->inspect(inspection->dialog);
    gtk_dialog_response(GTK_DIALOG(inspection->dialog), GTK_RESPONSE_OK);
    g_object_unref(inspection->dialog);
    return G_SOURCE_REMOVE;
}

// Runs from the loop, after the mapping is done, so that the dialog is fully on screen.
void OnMapped(GtkWidget* dialog, gpointer) {
    std::function<void(GtkWidget*)>& pending = PendingInspection();
    if (!pending) {
        return;
    }
    auto* inspection = new Inspection{GTK_WIDGET(g_object_ref(dialog)), std::move(pending)};
    pending = nullptr;
    g_idle_add(&InspectAndAnswer, inspection);
}

GtkWindow* ToplevelOf(GtkWidget* owner) {
    if (owner == nullptr) {
        return nullptr;
    }
    GtkWidget* top = gtk_widget_get_toplevel(owner);
    return gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

} // namespace

void GtkMessageBox::Run(GtkWidget* owner, const std::string& textUtf8,
                        const std::string& captionUtf8, const std::function<void()>& shown) {
    // "%s": the text is shown as it is, never read as a format or as markup.
    GtkWidget* dialog = gtk_message_dialog_new(
        ToplevelOf(owner),
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", textUtf8.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), captionUtf8.c_str());
    g_signal_connect(dialog, "map", G_CALLBACK(OnMapped), nullptr);
    // Held across the loop: a parent destroyed meanwhile destroys the dialog with it.
    g_object_ref(dialog);
    Running().push_back(dialog);
    if (shown) {
        shown();
    }
    gtk_dialog_run(GTK_DIALOG(dialog));
    std::erase(Running(), dialog);
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
}

bool GtkMessageBox::AnswerLast() {
    if (Running().empty()) {
        return false;
    }
    gtk_dialog_response(GTK_DIALOG(Running().back()), GTK_RESPONSE_OK);
    return true;
}

void GtkMessageBox::InspectNext(std::function<void(GtkWidget* dialog)> inspect) {
    PendingInspection() = std::move(inspect);
}

} // namespace kov::detail
