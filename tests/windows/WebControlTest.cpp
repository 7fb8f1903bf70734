// The web browser control on the headless backend, and the address forms it reports.
#include "exdisp.h"
#include "kov/kovwebcontrol.h"
#include "kov/kovwindows.h"
#include "mshtmhst.h"
#include "platform/web/WebAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the browser control through the interface a container uses, and the conversions
// between DOS paths, file addresses and the escaped addresses of the web engine. The fixture
// builds a host window with a control in it. Navigation reports to a sink, which records events
// and can cancel a load, while kov functions play the user's part by following links, clicking or
// crashing the page. Interface pointers are counted by hand, so each one a test obtains has to be
// released. The address conversions are tested as plain functions, without a window.
struct Event {
    UINT id;
    DISPID dispid;
    std::string url;
};

class RecordingSink : public IControlEventSink {
public:
    void OnControlEvent(UINT controlId, DISPID event, const CONTROLEVENTARG* args,
                        UINT count) override {
        ASSERT_GE(count, 1u);
        // The address is copied into a string, so the recorded event does not depend on the
        // argument array once the call is over.
        events.push_back(Event{controlId, event, args[0].text});
        if (event == DISPID_BEFORENAVIGATE) {
            // The event before a navigation has six arguments, and the last one is a reference
            // through which the sink answers. Writing TRUE there stops the load, which tests ask
            // for by putting "cancel" into the address.
            ASSERT_EQ(count, 6u);
            ASSERT_EQ(args[5].kind, CONTROLEVENTARG::BoolRef);
            if (std::string(args[0].text).find("cancel") != std::string::npos) {
                *args[5].boolRef = TRUE;
            }
        }
    }
    std::vector<Event> events;
};

class CountingHandler : public IDocHostUIHandler {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 0 and the object never deletes itself, so it can live on the stack and
    // refs shows how many holders it has right now.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // S_OK tells the control that the host has dealt with the menu, so none is shown. S_FALSE lets
    // the control show its own.
    HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IUnknown*) override { return answer; }
    HRESULT GetHostInfo(DOCHOSTUIINFO*) override { return E_NOTIMPL; }
    HRESULT ShowUI(DWORD, IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return S_OK; }
    HRESULT HideUI() override { return E_NOTIMPL; }
    HRESULT UpdateUI() override { return E_NOTIMPL; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT ResizeBorder(LPCRECT, IUnknown*, BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetOptionKeyPath(WCHAR**, DWORD) override { return E_NOTIMPL; }
    HRESULT GetDropTarget(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetExternal(IUnknown**) override { return E_NOTIMPL; }
    HRESULT TranslateUrl(DWORD, WCHAR*, WCHAR**) override { return E_NOTIMPL; }
    HRESULT FilterDataObject(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    ULONG refs = 0;
    HRESULT answer = S_OK;
};

class WebControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KovTestHost";
        // Runs before every test. From the second time on the name is already taken and the call
        // fails, which does no harm because the first registration stays in force.
        RegisterClassA(&wc);
        host = CreateWindowExA(0, "KovTestHost", nullptr, 0, 0, 0, 640, 480, nullptr, nullptr,
                               nullptr, nullptr);
        // The sink and the id 1001 are handed over at creation. The id comes back in each event,
        // and unknown receives a reference that TearDown releases.
        hwnd = CreateControlWindow(CLSID_WebBrowser_V1, nullptr, WS_CHILD | WS_VISIBLE,
                                   RECT{0, 0, 0, 0}, host, 1001, &sink, &unknown);
        ASSERT_NE(hwnd, nullptr);
        ASSERT_EQ(unknown->QueryInterface(IID_IWebBrowserControl, reinterpret_cast<void**>(&web)),
                  S_OK);
    }
    void TearDown() override {
        // Either pointer may still be null when a check in SetUp failed, since TearDown runs then
        // too.
        if (web != nullptr) {
            web->Release();
        }
        if (unknown != nullptr) {
            unknown->Release();
        }
        DestroyWindow(host);
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    std::string Location() {
        std::string url;
        EXPECT_EQ(web->get_LocationURL(&url), S_OK);
        return url;
    }

    RecordingSink sink;
    HWND host = nullptr;
    HWND hwnd = nullptr;
    IUnknown* unknown = nullptr;
    IWebBrowserControl* web = nullptr;
};

TEST_F(WebControlTest, OnlyTheWebBrowserClassIsKnown) {
    // Starts with a value that is not null, to prove that the failed call really clears the
    // pointer. It must never be used as an object.
    IUnknown* other = reinterpret_cast<IUnknown*>(1);
    const CLSID unknownClass = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CreateControlWindow(unknownClass, nullptr, WS_CHILD, RECT{}, host, 1, &sink, &other),
              nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(GetParent(hwnd), host);
    EXPECT_EQ(GetDlgCtrlID(hwnd), 1001);
}

TEST_F(WebControlTest, ADosPathIsShownAndReportedAsADosFileAddress) {
    const LONG flags = navNoHistory;
    ASSERT_EQ(web->Navigate("C:\\App\\html\\My Menu.htm", &flags, nullptr, nullptr, nullptr), S_OK);
    // The reported address has forward slashes and %20 for the space, but the call log below keeps
    // the path as it was passed.
    EXPECT_EQ(Location(), "file:///C:/App/html/My%20Menu.htm");
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].dispid, DISPID_BEFORENAVIGATE);
    EXPECT_EQ(sink.events[0].id, 1001u);
    EXPECT_EQ(sink.events[1].dispid, DISPID_NAVIGATECOMPLETE);
    EXPECT_EQ(kov::WebControlCompletedLoads(hwnd), 1);
    EXPECT_EQ(kov::WebControlCalls(hwnd).front(), "Navigate C:\\App\\html\\My Menu.htm flags=2");
}

TEST_F(WebControlTest, ACancelledNavigationKeepsThePage) {
    web->Navigate("http://server/a.htm", nullptr, nullptr, nullptr, nullptr);
    // The sink cancels this one, so both the address and the number of finished loads stay as the
    // first page left them. The next link shows that a cancelled load does not block later ones.
    kov::WebControlFollowLink(hwnd, "http://server/cancel.htm");
    EXPECT_EQ(Location(), "http://server/a.htm");
    EXPECT_EQ(kov::WebControlCompletedLoads(hwnd), 1);
    kov::WebControlFollowLink(hwnd, "http://server/b.htm");
    EXPECT_EQ(Location(), "http://server/b.htm");
}

TEST_F(WebControlTest, PositionPropertiesMoveTheControlWindow) {
    web->put_Left(-2);
    web->put_Top(-2);
    web->put_Width(644);
    web->put_Height(484);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, -2);
    // The edges follow from position and size: -2 + 644 = 642, and -2 + 484 = 482 for the bottom.
    // The host stands at 0,0, so the position in the parent is also the one on the screen.
    EXPECT_EQ(r.right, 642);
    EXPECT_EQ(r.bottom, 482);
}

TEST_F(WebControlTest, EachPageGetsADocumentThatTakesTheHandler) {
    // Not null at first, so the check below proves that get_Document wrote a null and did not just
    // leave the pointer alone.
    IUnknown* doc = reinterpret_cast<IUnknown*>(1);
    ASSERT_EQ(web->get_Document(&doc), S_OK);
    EXPECT_EQ(doc, nullptr); // nothing shown yet
    EXPECT_EQ(kov::WebControlRightClick(hwnd, 1, 1), kov::ContextMenuResult::NotRequested);

    web->Navigate("http://server/a.htm", nullptr, nullptr, nullptr, nullptr);
    // No handler is set yet, so the page shows its own menu.
    EXPECT_EQ(kov::WebControlRightClick(hwnd, 1, 1), kov::ContextMenuResult::Shown);
    ASSERT_EQ(web->get_Document(&doc), S_OK);
    ASSERT_NE(doc, nullptr);
    ICustomDoc* custom = nullptr;
    ASSERT_EQ(doc->QueryInterface(IID_ICustomDoc, reinterpret_cast<void**>(&custom)), S_OK);
    CountingHandler handler;
    custom->SetUIHandler(&handler);
    custom->Release();
    doc->Release();
    // Both of the test's own references to the document are gone, so the remaining count shows
    // that the page's document is alive and holds the handler.
    EXPECT_EQ(handler.refs, 1u);
    EXPECT_EQ(kov::WebControlRightClick(hwnd, 1, 1), kov::ContextMenuResult::Suppressed);
    handler.answer = S_FALSE;
    EXPECT_EQ(kov::WebControlRightClick(hwnd, 1, 1), kov::ContextMenuResult::Shown);

    // Besides checking the release, this has to happen before the test returns: the handler is a
    // local, and TearDown drops the control only afterwards.
    web->Navigate("http://server/b.htm", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(handler.refs, 0u); // the old document let go of it
}

TEST_F(WebControlTest, InjectedFailuresAreReportedByEveryMember) {
    // The failure stays in force for one call after another until S_OK is set, so a single setting
    // covers all the members tried here.
    kov::FailWebControlCalls(hwnd, E_FAIL);
    std::string url;
    IUnknown* doc = nullptr;
    EXPECT_EQ(web->GoHome(), E_FAIL);
    EXPECT_EQ(web->Navigate("x", nullptr, nullptr, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(web->Stop(), E_FAIL);
    EXPECT_EQ(web->get_LocationURL(&url), E_FAIL);
    EXPECT_EQ(web->get_Document(&doc), E_FAIL);
    EXPECT_EQ(web->put_Left(0), E_FAIL);
    kov::FailWebControlCalls(hwnd, S_OK);
    EXPECT_EQ(web->Refresh(), S_OK);
}

TEST_F(WebControlTest, GoHomeAndGoSearchOpenTheConfiguredPages) {
    // The two addresses are set without naming a control, so they would carry over into later
    // tests if they were not put back below.
    kov::SetWebHomePages("http://home/", "http://search/");
    web->GoSearch();
    EXPECT_EQ(Location(), "http://search/");
    web->GoHome();
    EXPECT_EQ(Location(), "http://home/");
    kov::SetWebHomePages("about:blank", "about:blank");
}

TEST_F(WebControlTest, AfterACrashNothingIsShownAndTheNextNavigateLoads) {
    web->Navigate("http://server/a.htm", nullptr, nullptr, nullptr, nullptr);
    kov::WebControlCrash(hwnd);
    // After a crash the call itself still succeeds, as Location checks, and only the address is
    // empty.
    EXPECT_EQ(Location(), "");
    // The same address as before the crash, to show that it is loaded again and not taken for the
    // page already shown.
    web->Navigate("http://server/a.htm", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Location(), "http://server/a.htm");
}

TEST_F(WebControlTest, MembersFailOnceTheWindowIsGone) {
    // Only the window goes. The test still holds its references, so the object can be called and
    // answers with a failure, and TearDown can release it as usual.
    DestroyWindow(hwnd);
    EXPECT_EQ(web->Stop(), E_FAIL);
    EXPECT_EQ(web->Navigate("x", nullptr, nullptr, nullptr, nullptr), E_FAIL);
}

struct AddressCase {
    const char* dosPath;
    const char* fileUrl;
};

TEST(WebAddress, DosPathsAndFileAddressesConvertBothWays) {
    // A percent sign in a path has to become %25, or the way back would read it as the start of an
    // escape. Likewise a bare # would begin a fragment, so it becomes %23.
    const AddressCase cases[] = {
        {"C:\\App\\html\\menu.htm", "file:///C:/App/html/menu.htm"},
        {"C:\\My Files\\100%.htm", "file:///C:/My%20Files/100%25.htm"},
        {"D:\\a#b.htm", "file:///D:/a%23b.htm"},
    };
    for (const AddressCase& c : cases) {
        EXPECT_EQ(kov::detail::FileUrlFromDosPath(c.dosPath), c.fileUrl);
        EXPECT_EQ(kov::detail::DosPathFromFileUrl(c.fileUrl), std::string(c.dosPath));
    }
    // This file address has no drive letter, so there is no DOS path for it and the result is
    // empty.
    EXPECT_EQ(kov::detail::DosPathFromFileUrl("file:///tmp/x.htm"), std::nullopt);
    EXPECT_EQ(kov::detail::DosPathFromFileUrl("http://server/"), std::nullopt);
    // The percent sign has no two hex digits after it, so it is kept as it is and the conversion
    // still succeeds.
    EXPECT_EQ(kov::detail::DosPathFromFileUrl("file:///C:/bad%"), std::string("C:\\bad%"));
    EXPECT_TRUE(kov::detail::IsDosPath("c:/x"));
    // A colon alone does not make a DOS path; here it follows a whole word and not a single drive
    // letter.
    EXPECT_FALSE(kov::detail::IsDosPath("http://x"));
}

struct EscapeCase {
    const char* engine;
    const char* container;
};

TEST(WebAddress, WhatTheEngineEscapedComesBackInTheCodePage) {
    // The escapes are read as UTF-8 and turned into one byte of the code page: %C3%A9 is the
    // character U+00E9, which is the byte E9. In the same way %E2%82%AC is U+20AC and becomes 80.
    // Where the code page has no byte for a character, its escapes stay as text, and so do escaped
    // delimiters such as %3B and %2F, whose decoding would change the structure of the address.
    const EscapeCase cases[] = {
        {"http://kov_print/?f={cd}/docs/caf%C3%A9.txt",
         "http://kov_print/?f={cd}/docs/caf\xE9.txt"},
        {"http://kov_print/?f=my%20read%20me.txt", "http://kov_print/?f=my read me.txt"},
        {"/%7Bi%7D/%22it%27s%22%3C%3E%60", "/{i}/\"it's\"<>`"},
        {"caf%c3%a9", "caf\xE9"},           // lower-case digits
        {"%E2%82%AC%C5%92", "\x80\x8C"},    // the code page's own upper half
        {"f=caf%E9;x", "f=caf\xE9;x"},      // a page in the code page escapes its query so
        {"%C3%A9%A9", "\xE9\xA9"},          // a byte that continues nothing
        {"%C3%28", "\xC3%28"},              // a lead byte without its continuation
        {"%C3", "\xC3"},                    // at the end
        {"%E4%B8%AD.txt", "%E4%B8%AD.txt"}, // no byte for it in the code page
        {"%F0%9F%8E%AC", "%F0%9F%8E%AC"},   // nor for this
        {"%E0%80%AE%E0%80%AE/", "%E0%80%AE%E0%80%AE/"}, // an overlong form of "." is no dot
        {"%C0%AE%C0%AE/", "\xC0\xAE\xC0\xAE/"},         // C0 starts no form: bytes of the page
        // What the engine never escapes is the author's own and stays.
        {"100%25;a%3Bb?c%3Fd/e%2Ff#g%23h&%26=%3D", "100%25;a%3Bb?c%3Fd/e%2Ff#g%23h&%26=%3D"},
        {"%41%7e%00%1F%7F", "%41%7e%00%1F%7F"},
        {"%", "%"},
        {"a%2", "a%2"},
        {"%G0%20", "%G0 "},
        {"", ""},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(kov::detail::DecodeEngineEscapes(c.engine), c.container) << c.engine;
    }
    // None of these percent signs starts a valid escape, so all 30000 must come through unchanged
    // and the real escape after them must still be decoded.
    const std::string many(30000, '%');
    EXPECT_EQ(kov::detail::DecodeEngineEscapes(many + "%C3%A9"), many + "\xE9");
}

} // namespace

namespace {

TEST_F(WebControlTest, AHostHearsOfEveryFinishedLoadAndReadsTheAddressWithoutACall) {
    std::vector<std::pair<HWND, std::string>> loads;
    // The callback refers to the local loads, so it has to be taken away again before the test
    // ends.
    kov::ObserveWebControlLoads(
        [&loads](HWND control, const std::string& url) { loads.emplace_back(control, url); });
    web->Navigate("C:\\App\\a b.htm", nullptr, nullptr, nullptr, nullptr);
    // Cancelled by the sink, so the load never finishes and has no entry in the expected list.
    web->Navigate("http://server/cancel.htm", nullptr, nullptr, nullptr, nullptr);
    kov::WebControlFollowLink(hwnd, "http://server/b.htm");
    // Counted after the navigations, so that a difference could only come from WebControlLocation.
    const std::size_t callsBefore = kov::WebControlCalls(hwnd).size();
    EXPECT_EQ(kov::WebControlLocation(hwnd), "http://server/b.htm");
    EXPECT_EQ(kov::WebControlCalls(hwnd).size(), callsBefore) << "no member call is recorded";
    kov::ObserveWebControlLoads(nullptr);
    // This page loads as usual, but with the observer gone it adds nothing to loads. The sink
    // still hears of it, and its completion is the last event checked below.
    web->Navigate("http://server/c.htm", nullptr, nullptr, nullptr, nullptr);

    const std::vector<std::pair<HWND, std::string>> expected = {{hwnd, "file:///C:/App/a%20b.htm"},
                                                                {hwnd, "http://server/b.htm"}};
    EXPECT_EQ(loads, expected);
    // The container heard of each load before the host did.
    ASSERT_FALSE(sink.events.empty());
    EXPECT_EQ(sink.events.back().dispid, DISPID_NAVIGATECOMPLETE);
    EXPECT_EQ(kov::WebControlLocation(host), "") << "the host window is no web control";
}

} // namespace
