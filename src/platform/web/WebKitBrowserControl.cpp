/*
 * Drives one WebKitGTK view inside the control's window and turns its signals into the base
 * class's events. Attach creates the view and connects the handlers, which share m_context; Detach
 * disconnects them, destroys the view and clears the pointer that other methods test. Load only
 * hands an address to the engine: the policy decision, the commit and the finish come back later
 * through the GLib loop. Addresses pass through EngineAddress on the way in and ContainerAddressOf
 * on the way out, so the base class sees the container's form.
 */
#include "platform/web/WebKitBrowserControl.h"
#include "kov/kovplatform.h"
#include "platform/core/Cp1252.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebEnginePlugin.h"
#include "platform/windows/GtkSurface.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <type_traits>

namespace kov::detail {

namespace {

using ViewContext = WebKitBrowserControl::ViewContext;

// The mark of a back-forward item whose visit was kept out of history. It lives as long as the
// item.
constexpr char kKeptOutOfHistory[] = "kov-kept-out-of-history";

// Whether the engine is to ignore the navigation: a step to a visit kept out of history, or one
// that the container cancelled.
bool IgnoresNavigation(WebKitNavigationPolicyDecision* decision, ViewContext* ctx) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    if (webkit_navigation_action_get_navigation_type(action) ==
            WEBKIT_NAVIGATION_TYPE_BACK_FORWARD &&
        ctx->control->GoesToVisitKeptOutOfHistory()) {
        return true;
    }
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request without an address raises no event and is left to the engine.
    return uri != nullptr &&
           ctx->control->OnBeforeNavigate(uri, webkit_navigation_action_is_redirect(action));
}

// The response of a frame's document (the page's own is the committed page).
void NoteFrameResponse(WebKitResponsePolicyDecision* decision, ViewContext* ctx) {
    // Noting the main response would make OnBeforeNavigate name the next page as a frame of the
    // one still shown, since the commit has not happened yet.
    if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
        return;
    }
    const gchar* uri =
        webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(decision));
    if (uri != nullptr) {
        ctx->control->OnFrameResponse(uri);
    }
}

gboolean HandleDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, ViewContext* ctx) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        if (IgnoresNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), ctx)) {
            // The decision is settled here, and TRUE keeps the engine's default handler from
            // settling it again. FALSE leaves it to that handler.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        NoteFrameResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision), ctx);
        return FALSE;
    default:
        return FALSE; // the engine goes on as it would
    }
}

void HandleLoadChanged(WebKitWebView*, WebKitLoadEvent event, ViewContext* ctx) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        // A commit shows that a web process is running again, so CurrentAddress may report the
        // view's address once more.
        ctx->processGone = false;
        ctx->control->OnCommitted();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        ctx->control->OnFinished();
    }
}

gboolean HandleContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event,
                           WebKitHitTestResult*, ViewContext* ctx) {
    gdouble x = 0;
    gdouble y = 0;
    // A menu request that carries no event is put to the document's handler at 0, 0.
    if (event != nullptr) {
        gdk_event_get_coords(event, &x, &y);
    }
    const bool suppressed = ctx->control->OnContextMenu(static_cast<int>(x), static_cast<int>(y));
    // RightClick waits for this flag and then reads the result. TRUE as the return value stops the
    // engine's menu.
    ctx->menuRequested = true;
    ctx->menuResult = suppressed ? ContextMenuResult::Suppressed : ContextMenuResult::Shown;
    return suppressed ? TRUE : FALSE;
}

void HandleWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                ViewContext* ctx) {
    // CurrentAddress answers with an empty string from here until the next commit, whatever
    // address the view still holds.
    ctx->processGone = true;
}

// Makes a single-quoted script literal: it's becomes 'it\'s'. A raw quote or line break would end
// the literal early, and a less-than sign is written as \x3c. Other bytes pass through unchanged.
std::string JavaScriptString(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '<') {
            out += "\\x3c";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Runs the GLib loop until done() or the time is up.
template <class Done> void RunUntil(Done done, int timeoutMs) {
    // The monotonic clock counts microseconds, so a timeout of 2000 ms adds 2,000,000. With a
    // timeout of 0 no iteration runs.
    const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
    // The iteration below blocks until some source is ready. This timer wakes it about every 20
    // ms, so the deadline is noticed even when nothing else happens.
    const guint tick = g_timeout_add(
        20, [](gpointer) -> gboolean { return TRUE; }, nullptr);
    while (!done() && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
}

} // namespace

void WebKitBrowserControl::ConnectSignals() {
    WebKitWebView* view = m_context.view;
    // The address of m_context is also the key by which Detach finds these handlers again, so each
    // connection has to pass that same pointer.
    g_signal_connect(view, "decide-policy", G_CALLBACK(HandleDecidePolicy), &m_context);
    g_signal_connect(view, "load-changed", G_CALLBACK(HandleLoadChanged), &m_context);
    g_signal_connect(view, "context-menu", G_CALLBACK(HandleContextMenu), &m_context);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(HandleWebProcessTerminated),
                     &m_context);
}

HRESULT WebKitBrowserControl::Attach() {
    GtkSurface* surface = CurrentGtkSurface();
    GtkWidget* layout = surface != nullptr ? surface->WidgetOf(Window()) : nullptr;
    if (layout == nullptr) {
        return E_FAIL;
    }
    // The context is filled before ConnectSignals, which takes the view from it and hands it to
    // the handlers.
    m_context.control = this;
    m_context.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    RECT client;
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    GetClientRect(Window(), &client);
    gtk_widget_set_size_request(GTK_WIDGET(m_context.view), client.right, client.bottom);
    gtk_layout_put(GTK_LAYOUT(layout), GTK_WIDGET(m_context.view), 0, 0);
    gtk_widget_show(GTK_WIDGET(m_context.view));
    ConnectSignals();
    return S_OK;
}

void WebKitBrowserControl::Detach() {
    if (m_context.view == nullptr) {
        return;
    }
    // Disconnecting comes first because stopping and destroying the view can emit signals, which
    // would call into a control that is being taken down.
    g_signal_handlers_disconnect_by_data(m_context.view, &m_context);
    webkit_web_view_stop_loading(m_context.view);
    gtk_widget_destroy(GTK_WIDGET(m_context.view));
    // With the view null, a second Detach does nothing, and Load, Reload and StopLoading return
    // E_FAIL.
    m_context.view = nullptr;
}

void WebKitBrowserControl::Resize(int width, int height) {
    if (m_context.view != nullptr) {
        gtk_widget_set_size_request(GTK_WIDGET(m_context.view), width, height);
    }
}

// A DOS path is used as it is and a DOS file address is first turned into one, so both take the
// same route through the drive mapping. Anything else is only re-encoded.
std::optional<std::string> WebKitBrowserControl::EngineAddress(const std::string& url) {
    std::optional<std::string> dosPath;
    if (IsDosPath(url)) {
        dosPath = url;
    } else {
        dosPath = DosPathFromFileUrl(url);
    }
    if (!dosPath) {
        return Cp1252::ToUtf8(url);
    }
    const std::optional<std::string> unixPath = kov::DosToUnixPath(*dosPath);
    if (!unixPath) {
        return std::nullopt;
    }
    // Characters with a meaning in addresses are escaped: a # in a file name becomes %23 and is
    // not taken for a fragment. Null comes back for a path that cannot be expressed, such as a
    // relative one.
    gchar* uri = g_filename_to_uri(unixPath->c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        return std::nullopt;
    }
    std::string result = uri;
    g_free(uri);
    return result;
}

std::string WebKitBrowserControl::ContainerAddressOf(const std::string& engineUri) {
    if (engineUri.rfind("file://", 0) != 0) {
        return DecodeEngineEscapes(Cp1252::FromUtf8(engineUri));
    }
    // Only the path is translated; the query and fragment are decoded as other addresses are.
    const std::size_t suffixAt = engineUri.find_first_of("?#");
    // For page.htm?x=1#top the base ends at page.htm and the suffix is ?x=1#top. A # or ?
    // belonging to the file name arrives percent-encoded, so it does not split the address.
    // Without a suffix, substr takes the whole string.
    const std::string base = engineUri.substr(0, suffixAt);
    const std::string suffix = suffixAt == std::string::npos ? "" : engineUri.substr(suffixAt);
    gchar* path = g_filename_from_uri(base.c_str(), nullptr, nullptr);
    // An address that names no local file goes back as the engine gave it, as does a path with no
    // DOS form below.
    if (path == nullptr) {
        return engineUri;
    }
    const std::optional<std::string> dosPath = kov::UnixToDosPath(path);
    g_free(path);
    return dosPath ? FileUrlFromDosPath(*dosPath) + DecodeEngineEscapes(Cp1252::FromUtf8(suffix))
                   : engineUri;
}

HRESULT WebKitBrowserControl::Load(const std::string& url, bool keepOutOfHistory) {
    if (m_context.view == nullptr) {
        return E_FAIL;
    }
    const std::optional<std::string> uri = EngineAddress(url);
    // Nothing has been asked of the view yet, so a file without a Unix path leaves the current
    // page and any pending mark untouched.
    if (!uri) {
        return E_INVALIDARG;
    }
    webkit_web_view_load_uri(m_context.view, uri->c_str());
    // The view's address is now the one the engine made of it, as its item will record it.
    const gchar* requested = webkit_web_view_get_uri(m_context.view);
    // Assigned on every load that gets this far, so an ordinary one also drops the address left by
    // an earlier load that never committed.
    m_keptOutOfHistory = keepOutOfHistory && requested != nullptr ? requested : "";
    return S_OK;
}

HRESULT WebKitBrowserControl::Reload() {
    if (m_context.view == nullptr) {
        return E_FAIL;
    }
    webkit_web_view_reload(m_context.view);
    return S_OK;
}

HRESULT WebKitBrowserControl::StopLoading() {
    if (m_context.view == nullptr) {
        return E_FAIL;
    }
    webkit_web_view_stop_loading(m_context.view);
    return S_OK;
}

std::string WebKitBrowserControl::CurrentAddress() {
    if (m_context.view == nullptr || m_context.processGone) {
        return "";
    }
    const gchar* uri = webkit_web_view_get_uri(m_context.view);
    return uri != nullptr ? ContainerAddressOf(uri) : "";
}

bool WebKitBrowserControl::OnBeforeNavigate(const std::string& engineUri, bool redirect) {
    const std::string address = ContainerAddressOf(engineUri);
    // Suppose page A holds a network frame F and something in it goes to B: the source reported is
    // F, or A if no such frame was noted. If B's server then redirects to C, C is both the address
    // and the source.
    const std::string& fromPage = redirect                  ? address
                                  : !m_networkFrame.empty() ? m_networkFrame
                                                            : m_pageAddress;
    return RaiseBeforeNavigate(address, fromPage);
}

bool WebKitBrowserControl::GoesToVisitKeptOutOfHistory() {
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_current_item(
        webkit_web_view_get_back_forward_list(m_context.view));
    // Only the presence of the mark counts, not its value. An empty list has no current item and
    // refuses nothing.
    return item != nullptr && g_object_get_data(G_OBJECT(item), kKeptOutOfHistory) != nullptr;
}

void WebKitBrowserControl::OnFrameResponse(const std::string& engineUri) {
    // The latest network frame replaces the one before it. A frame with another scheme, such as
    // about:blank, leaves the noted one in place.
    if (Cp1252::StartsWithIgnoringCase(engineUri, "http:") ||
        Cp1252::StartsWithIgnoringCase(engineUri, "https:")) {
        m_networkFrame = ContainerAddressOf(engineUri);
    }
}

void WebKitBrowserControl::OnCommitted() {
    const gchar* uri = webkit_web_view_get_uri(m_context.view);
    m_pageAddress = uri != nullptr ? ContainerAddressOf(uri) : "";
    // The noted frame belonged to the page being replaced. If it stayed, the new page's
    // navigations would be reported as coming from it.
    m_networkFrame.clear();
    // The committed visit is the Navigate's when its item began at the address it loaded.
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_current_item(
        webkit_web_view_get_back_forward_list(m_context.view));
    const gchar* original =
        item != nullptr ? webkit_back_forward_list_item_get_original_uri(item) : nullptr;
    // The original address is compared because a redirect changes the item's current one: a load
    // of A that ends at B still has A as its original and is marked. A commit with a different
    // original is not.
    if (original != nullptr && !m_keptOutOfHistory.empty() && m_keptOutOfHistory == original) {
        g_object_set_data(G_OBJECT(item), kKeptOutOfHistory, GINT_TO_POINTER(1));
    }
    // Cleared whether or not it matched, so a later ordinary visit to the same address is not
    // marked.
    m_keptOutOfHistory.clear();
    BeginDocument();
}

// WebKit ends a failed or stopped load with the finished event too, so NavigateComplete does not
// prove that the page arrived.
void WebKitBrowserControl::OnFinished() {
    const gchar* uri = webkit_web_view_get_uri(m_context.view);
    RaiseNavigateComplete(uri != nullptr ? ContainerAddressOf(uri) : "");
}

bool WebKitBrowserControl::OnContextMenu(int x, int y) {
    // The base class says whether the menu may be shown, while the signal handler needs to know
    // whether to suppress it.
    return !MayShowContextMenu(x, y);
}

void WebKitBrowserControl::FollowLink(const std::string& url) {
    if (m_context.view == nullptr) {
        return;
    }
    // Clicking an anchor inside the page makes the navigation start there, so it reaches
    // decide-policy as a link's would, with the page or its frame as the source.
    const std::string script =
        "(function(){var a=document.createElement('a');a.href=" + JavaScriptString(url) +
        ";document.body.appendChild(a);a.click();})();";
    // The length of -1 means that the script ends at its NUL. Without a callback the call does not
    // wait for the script, and an error in it goes unseen.
    webkit_web_view_evaluate_javascript(m_context.view, script.c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

ContextMenuResult WebKitBrowserControl::RightClick(int x, int y, int timeoutMs) {
    if (m_context.view == nullptr) {
        return ContextMenuResult::NotRequested;
    }
    GtkWidget* widget = GTK_WIDGET(m_context.view);
    GdkWindow* window = gtk_widget_get_window(widget);
    // The widget has no GDK window until it is realized, and the events below need one.
    if (window == nullptr) {
        return ContextMenuResult::NotRequested;
    }
    // Reset before the events are sent, so that the answer to an earlier click is not taken for
    // this one.
    m_context.menuRequested = false;
    m_context.menuResult = ContextMenuResult::NotRequested;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // The event owns a reference to its window, which gdk_event_free releases; the added
        // reference balances that.
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.send_event = TRUE;
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = x;
        event->button.y = y;
        event->button.button = GDK_BUTTON_SECONDARY;
        gdk_event_set_device(event, gdk_seat_get_pointer(seat));
        gtk_widget_event(widget, event);
        gdk_event_free(event);
    }
    // The menu request comes back from the web process through the loop. If it does not arrive in
    // time, the result is still NotRequested.
    RunUntil([this] { return m_context.menuRequested; }, timeoutMs);
    return m_context.menuResult;
}

void WebKitBrowserControl::Crash() {
    if (m_context.view != nullptr) {
        // The processGone flag is not set here but when the termination signal arrives, so the
        // loop has to run before CurrentAddress turns empty.
        webkit_web_view_terminate_web_process(m_context.view);
    }
}

} // namespace kov::detail

// The plugin's entry point (libkovwebkit.so), found by WebEnginePlugin.
extern "C" __attribute__((visibility("default"))) kov::detail::WebBrowserControl*
KovCreateWebKitBrowserControl() {
    // The control starts with one reference, which is meant for its window, and has no view until
    // Attach.
    return new kov::detail::WebKitBrowserControl;
}
// The loader finds the function by name and casts an untyped pointer, which checks nothing. This
// stops the build if the two signatures drift apart; the name itself must be kept equal to
// kCreateControlSymbol by hand.
static_assert(std::is_same_v<decltype(&KovCreateWebKitBrowserControl),
                             kov::detail::WebEnginePlugin::CreateControlFunction>);
