// Linux-side settings of the web browser control (exdisp.h), and what tests need to drive it.
// The control follows the window backend: WebKitGTK with the GTK backend, a scripted page
// model with the headless one (every load finishes at once, nothing is fetched).
#pragma once

#include "windef.h"

#include <functional>
#include <string>
#include <vector>

namespace kov {

// The addresses of GoHome and GoSearch; both are "about:blank" until set.
void SetWebHomePages(const std::string& home, const std::string& search);

// Test hooks; control is the control's window. They do nothing for a window that is no web
// control.

// The members called on the control so far, in order, e.g. "Navigate C:\App\a.htm flags=2",
// "Left -2", "LocationURL", "Stop".
std::vector<std::string> WebControlCalls(HWND control);
// Makes every later member call fail with that result (S_OK: succeed again).
void FailWebControlCalls(HWND control, HRESULT result);
// Number of page loads that finished.
int WebControlCompletedLoads(HWND control);
// The address of the page the control shows, as LocationURL gives it (DOS form for a file);
// empty for a window that is no web control.
std::string WebControlLocation(HWND control);
// Follows a link to the address from the shown page, as a click would: the control raises
// BeforeNavigate and goes there unless that was cancelled. WebKit: a script of the page
// clicks the link (so a "javascript:" address runs in the page); the call returns before the
// engine has acted.
void WebControlFollowLink(HWND control, const std::string& url);

enum class ContextMenuResult { NotRequested, Suppressed, Shown };
// A right click at (x, y) in the page: whether the control asked for a context menu and
// whether the installed user-interface handler suppressed it. WebKit: waits up to timeoutMs
// for the engine's answer.
ContextMenuResult WebControlRightClick(HWND control, int x, int y, int timeoutMs = 5000);

// Ends the page's web process as a crash would (WebKit). Headless: the page is lost the same
// way, and the control shows nothing until the next Navigate.
void WebControlCrash(HWND control);

// For hosts that log or wait for pages: called on the loading thread each time a page load of
// any web control has finished, after the control's container heard of it, with the control's
// window and the page's address as the container got it. Empty: no observer.
void ObserveWebControlLoads(std::function<void(HWND control, const std::string& url)> observer);

} // namespace kov
