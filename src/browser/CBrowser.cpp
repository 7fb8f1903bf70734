/*
 * Forwards each member call to the web control through InvokeControl, which fetches the control's
 * interface anew for every call, so no interface pointer is kept between calls. Results come back
 * through variables that the lambdas capture by reference, which works because the lambda runs
 * before InvokeControl returns.
 */
#include "browser/CBrowser.h"
#include "exdisp.h"
#include "framework/COleException.h"

IMPLEMENT_DYNCREATE(CBrowser, CWnd)

namespace {

// Calls one member of the control and turns a failure into the framework's exception.
template <class Call> void InvokeControl(CBrowser& browser, Call call) {
    IUnknown* unknown = browser.GetControlUnknown();
    IWebBrowserControl* control = nullptr;
    if (unknown == nullptr || FAILED(unknown->QueryInterface(IID_IWebBrowserControl,
                                                             reinterpret_cast<void**>(&control)))) {
        // This has to leave the function by throwing, since control is still null and is
        // dereferenced next.
        AfxThrowOleException(E_NOINTERFACE);
    }
    const HRESULT hr = call(*control);
    // Released before hr is tested, so that the throw below does not leak the reference.
    control->Release();
    if (FAILED(hr)) {
        AfxThrowOleException(hr);
    }
}

} // namespace

void CBrowser::GoHome() {
    InvokeControl(*this, [](IWebBrowserControl& c) { return c.GoHome(); });
}

void CBrowser::GoSearch() {
    InvokeControl(*this, [](IWebBrowserControl& c) { return c.GoSearch(); });
}

void CBrowser::Navigate(LPCSTR URL, const LONG* Flags, LPCSTR TargetFrameName, const void* PostData,
                        LPCSTR Headers) {
    InvokeControl(*this, [&](IWebBrowserControl& c) {
        return c.Navigate(URL, Flags, TargetFrameName, PostData, Headers);
    });
}

void CBrowser::Refresh() {
    InvokeControl(*this, [](IWebBrowserControl& c) { return c.Refresh(); });
}

void CBrowser::Stop() {
    InvokeControl(*this, [](IWebBrowserControl& c) { return c.Stop(); });
}

// The caller must test for null and release the document, as CBrowserWindow::OnNavigateComplete
// does.
IUnknown* CBrowser::GetDocument() {
    IUnknown* document = nullptr;
    InvokeControl(*this, [&](IWebBrowserControl& c) { return c.get_Document(&document); });
    return document;
}

void CBrowser::SetLeft(LONG value) {
    InvokeControl(*this, [=](IWebBrowserControl& c) { return c.put_Left(value); });
}

void CBrowser::SetTop(LONG value) {
    InvokeControl(*this, [=](IWebBrowserControl& c) { return c.put_Top(value); });
}

void CBrowser::SetWidth(LONG value) {
    InvokeControl(*this, [=](IWebBrowserControl& c) { return c.put_Width(value); });
}

void CBrowser::SetHeight(LONG value) {
    InvokeControl(*this, [=](IWebBrowserControl& c) { return c.put_Height(value); });
}

// Failure throws instead of giving an empty text, and CBrowserWindow::ComesFromLocalPage depends
// on the difference: it takes an empty address as local, but an exception as not local.
std::string CBrowser::GetLocationURL() {
    std::string url;
    InvokeControl(*this, [&](IWebBrowserControl& c) { return c.get_LocationURL(&url); });
    return url;
}
