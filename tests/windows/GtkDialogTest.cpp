// Message boxes and the desktop window on the GTK backend: the real dialog, what it shows, the
// nested loop it runs, and the monitor's geometry. Needs a display (Xvfb).
#include "kov/kovwindows.h"
#include "platform/windows/GtkMessageBox.h"
#include "platform/windows/GtkSurface.h"
#include "winuser.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

// The test sets this just before MessageBoxA and clears it just after. OwnerProc reads it to tell
// a message handled inside the box's nested loop from one handled by a later loop.
bool boxRunning = false;
int postedHandled = 0;
int postedHandledWhileBoxRan = 0;

LRESULT OwnerProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        ++postedHandled;
        // Both counters rise for a message handled during the box; for one handled outside it only
        // postedHandled does.
        postedHandledWhileBoxRan += boxRunning ? 1 : 0;
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// FALSE keeps an iteration from blocking when nothing is pending, so an idle loop ends after the
// given rounds instead of hanging the test.
void Iterate(int rounds = 50) {
    for (int i = 0; i < rounds; ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

// What a dialog shows, read from its widgets.
struct Shown {
    bool isMessageDialog = false;
    GtkMessageType type = GTK_MESSAGE_INFO;
    std::string text;
    std::string title;
    GtkWindow* transientFor = nullptr;
    bool modal = false;
    int buttons = 0;
    bool okButton = false;
    int drawnImages = 0;
};

// Walks the widget tree depth first, with the Shown passed along as the callback's data.
// gtk_container_forall also visits a container's internal children, which gtk_container_foreach
// leaves out.
void CountWidgets(GtkWidget* widget, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    if (GTK_IS_BUTTON(widget) && gtk_widget_get_visible(widget)) {
        ++shown->buttons;
    }
    // Drawable means visible and mapped, so an image widget that exists but is hidden does not
    // count as an icon.
    if (GTK_IS_IMAGE(widget) && gtk_widget_is_drawable(widget)) {
        ++shown->drawnImages;
    }
    // A button is a container too, so the walk goes on into it and would also find an image placed
    // inside it.
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), &CountWidgets, data);
    }
}

Shown Read(GtkWidget* dialog) {
    Shown shown;
    shown.isMessageDialog = GTK_IS_MESSAGE_DIALOG(dialog);
    gchar* text = nullptr;
    // g_object_get hands out a copy of the text, which must be freed. The title below belongs to
    // the window and must not be.
    g_object_get(dialog, "message-type", &shown.type, "text", &text, nullptr);
    shown.text = text != nullptr ? text : "";
    g_free(text);
    const gchar* title = gtk_window_get_title(GTK_WINDOW(dialog));
    shown.title = title != nullptr ? title : "";
    shown.transientFor = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    shown.modal = gtk_window_get_modal(GTK_WINDOW(dialog));
    shown.okButton =
        gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK) != nullptr;
    gtk_container_forall(GTK_CONTAINER(dialog), &CountWidgets, &shown);
    return shown;
}

class GtkDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kov::SelectWindowBackend(kov::WindowBackend::Gtk));
        // A widget used after it is gone shows as a critical message: make it end the test.
        g_log_set_always_fatal(
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
        WNDCLASSA wc{};
        wc.lpfnWndProc = &OwnerProc;
        wc.lpszClassName = "KovGtkDialogOwner";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        top = CreateWindowExA(0, "KovGtkDialogOwner", nullptr, 0, 0, 0, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
        // The tests pass this child as the owner of the box, which makes it visible whether the
        // dialog is attached to the toplevel around it.
        child = CreateWindowExA(0, "KovGtkDialogOwner", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 50,
                                50, top, nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
        ShowWindow(top, SW_SHOW);
        // Gives GTK the rounds to show the window before a test opens a dialog over it or asks for
        // its native window.
        Iterate();
    }
    void TearDown() override {
        // One test has already destroyed this window from inside the dialog; the handle then no
        // longer names one, and only the count below matters.
        DestroyWindow(top);
        Iterate();
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    // Goes from the HWND to its GTK widget and up to the enclosing GtkWindow, the object a dialog
    // can be transient for.
    GtkWindow* TopWindow() const {
        return GTK_WINDOW(gtk_widget_get_toplevel(kov::detail::CurrentGtkSurface()->WidgetOf(top)));
    }
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(GtkDialogTest, TheDialogShowsTheTextWithOneOkButtonAndNoIcon) {
    struct Case {
        const char* what;
        HWND owner;
        LPCSTR text;
        LPCSTR caption;
        const char* shownText; // UTF-8
        const char* shownTitle;
        bool transient;
    };
    // A null owner in this table stands for the fixture's child, put in at the call below; the
    // desktop window is the case without an owner. The 8-bit strings are in Windows-1252: E9
    // becomes C3 A9, the quotes 93 and 94 become E2 80 9C and E2 80 9D, and 80 becomes the euro
    // sign, E2 82 AC. A null caption gives the title "Error".
    const Case cases[] = {
        {"owned by a child window", nullptr, "Please insert the disc.", "No DVD",
         "Please insert the disc.", "No DVD", true},
        {"8-bit text", nullptr, "Caf\xE9 \x93ok\x94", "\x80",
         "Caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D", "\xE2\x82\xAC", true},
        {"no format, no markup", nullptr, "100% %s <b>x</b>", "c", "100% %s <b>x</b>", "c", true},
        {"no owner", GetDesktopWindow(), "t", nullptr, "t", "Error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shown shown;
        bool inspected = false;
        // Has to be registered before the call, since MessageBoxA returns only when the dialog is
        // over and its widgets can no longer be read. The lambda may hold references to these
        // locals because it runs during that call.
        kov::detail::GtkMessageBox::InspectNext([&](GtkWidget* dialog) {
            shown = Read(dialog);
            inspected = true;
        });
        EXPECT_EQ(MessageBoxA(c.owner != nullptr ? c.owner : child, c.text, c.caption, MB_OK),
                  IDOK);
        // If the callback had not run, shown would hold its defaults and the checks below would
        // report misleading differences.
        ASSERT_TRUE(inspected);
        EXPECT_TRUE(shown.isMessageDialog);
        // GTK_MESSAGE_OTHER is the type without an icon, which fits MB_OK with no icon flag.
        EXPECT_EQ(shown.type, GTK_MESSAGE_OTHER);
        EXPECT_EQ(shown.text, c.shownText);
        EXPECT_EQ(shown.title, c.shownTitle);
        EXPECT_EQ(shown.transientFor, c.transient ? TopWindow() : nullptr);
        EXPECT_TRUE(shown.modal);
        EXPECT_EQ(shown.buttons, 1);
        EXPECT_TRUE(shown.okButton);
        EXPECT_EQ(shown.drawnImages, 0);
    }
}

TEST_F(GtkDialogTest, PostedMessagesAreHandledWhileTheDialogIsUp) {
    // The counters are file-wide and may hold values from an earlier run of the test.
    postedHandled = 0;
    postedHandledWhileBoxRan = 0;
    // Posted before the box opens and with no loop run in between, so the message is still queued
    // when the dialog's nested loop starts.
    PostMessageA(top, WM_USER, 0, 0);
    // Nobody presses OK here, yet MessageBoxA is expected to return: the test relies on a
    // registered inspector, even an empty one, for the box to end.
    kov::detail::GtkMessageBox::InspectNext([](GtkWidget*) {});
    boxRunning = true;
    EXPECT_EQ(MessageBoxA(child, "text", "caption", MB_OK), IDOK);
    boxRunning = false;
    EXPECT_EQ(postedHandled, 1);
    // Had the message waited for a loop after the box, this would be 0.
    EXPECT_EQ(postedHandledWhileBoxRan, 1);
    EXPECT_EQ(kov::PendingMessageCount(), 0);
}

TEST_F(GtkDialogTest, AnOwnerDestroyedWhileTheDialogIsUpEndsTheDialog) {
    // Destroying the toplevel takes the child with it, so the box loses its owner while
    // MessageBoxA is still running. The call must nevertheless come back, and with IDOK.
    kov::detail::GtkMessageBox::InspectNext([this](GtkWidget*) { DestroyWindow(top); });
    EXPECT_EQ(MessageBoxA(child, "text", "caption", MB_OK), IDOK);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(GtkDialogTest, TheDesktopIsTheMonitorOfTheWindow) {
    GdkDisplay* display = gdk_display_get_default();
    // A widget has a GdkWindow only once it is realized, which relies on SetUp having shown the
    // window.
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(TopWindow()));
    ASSERT_NE(native, nullptr);
    GdkRectangle monitor{};
    gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(display, native), &monitor);
    ASSERT_GT(monitor.width, 0);
    kov::SetDesktopRect(RECT{0, 0, 10, 10}); // only for the headless backend
    RECT client{};
    RECT window{};
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &client));
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &window));
    // The client rectangle starts at 0,0 wherever the monitor lies, while the window rectangle is
    // in screen coordinates. A monitor at x 1920 that is 1280 wide gives a client right of 1280
    // and a window from 1920 to 3200.
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, monitor.width);
    EXPECT_EQ(client.bottom, monitor.height);
    EXPECT_EQ(window.left, monitor.x);
    EXPECT_EQ(window.right, monitor.x + monitor.width);
    // The setting outlives this test, so the small rectangle is replaced again.
    kov::SetDesktopRect(RECT{0, 0, 1024, 768});
}

} // namespace

namespace {

// Runs once, as G_SOURCE_REMOVE drops the timer. It writes through a pointer to a local of the
// test, which is still alive because MessageBoxA is waiting for this very answer.
gboolean AnswerFromTheLoop(gpointer answered) {
    *static_cast<bool*>(answered) = kov::AnswerOpenMessageBox();
    return G_SOURCE_REMOVE;
}

TEST_F(GtkDialogTest, AHostObservesTheBoxAndAnswersItFromTheLoop) {
    std::vector<std::string> seen;
    bool answered = false;
    kov::ObserveMessageBoxes([&](const kov::RecordedMessageBox& box) {
        seen.push_back(box.text + "|" + box.caption);
        // The observer gets the window that was passed in, not the toplevel the dialog is attached
        // to.
        EXPECT_EQ(box.owner, child);
        // As a script of the host does: it answers once the loop of the dialog runs.
        g_timeout_add(20, &AnswerFromTheLoop, &answered);
    });
    EXPECT_EQ(MessageBoxA(child, "Caf\xE9", "No DVD", MB_OK), IDOK);
    // The observer holds references to locals of this test and must not stay registered after they
    // are gone.
    kov::ObserveMessageBoxes(nullptr);
    EXPECT_TRUE(answered);
    EXPECT_EQ(seen, std::vector<std::string>{"Caf\xE9|No DVD"}) << "in the system code page";
    EXPECT_FALSE(kov::AnswerOpenMessageBox()) << "none is open any more";
    EXPECT_TRUE(kov::RecordedMessageBoxes().empty()) << "a real dialog is not recorded";
}

} // namespace
