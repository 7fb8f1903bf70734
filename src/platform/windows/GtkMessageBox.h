// The GTK face of MessageBoxA: a modal message dialog with one OK button and no icon, run in a
// nested main loop until it is closed.
#pragma once

#include <functional>
#include <string>

using GtkWidget = struct _GtkWidget;

namespace kov::detail {

class GtkMessageBox {
public:
    // Shows the dialog, transient for the top-level window that holds owner (null: none), and
    // returns once it is closed, also when its parent is destroyed meanwhile.
    // shown runs once the dialog is made, before its loop (empty: nothing).
    static void Run(GtkWidget* owner, const std::string& textUtf8, const std::string& captionUtf8,
                    const std::function<void()>& shown = {});

    // Answers the dialog run last and still running with OK; false when none runs.
    static bool AnswerLast();

    // For tests under a display: once the next dialog is on screen, inspect runs with it inside
    // the dialog's loop, and then the dialog is answered OK as a click would.
    static void InspectNext(std::function<void(GtkWidget* dialog)> inspect);
};

} // namespace kov::detail
