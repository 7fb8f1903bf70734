// Windows bound to framework objects: message tables, creation, destruction, controls.
#include "framework/CWnd.h"
#include "exdisp.h"
#include "framework/CModuleStateScope.h"
#include "framework/COleException.h"
#include "framework/CRect.h"
#include "kov/kovwindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// A window that records what reaches it: log keeps the handlers and events in order of arrival,
// and states keeps the module state seen by OnNoteState and OnEvent. Tests mostly compare the end
// of log, since creation adds entries of its own.
class CTestWnd : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    int OnCreate(LPCREATESTRUCTA cs) {
        // Logged before the failure check, so a refused creation still leaves a trace.
        log.push_back("create");
        if (failCreate) {
            // Answering WM_CREATE with -1 makes the system abandon the creation and destroy the
            // window.
            return -1;
        }
        return CWnd::OnCreate(cs);
    }
    void OnSize(UINT, int cx, int cy) {
        log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnDestroy() { log.push_back("destroy"); }
    void OnStop() { log.push_back("stop"); }
    void OnDoubleClick() { log.push_back("double"); }
    LRESULT OnThrow(WPARAM, LPARAM) { throw new COleException(E_FAIL); }
    LRESULT OnThrowStd(WPARAM, LPARAM) { throw std::runtime_error("x"); }
    // Notes the module state it runs in; a nonzero wParam then raises an exception.
    LRESULT OnNoteState(WPARAM raise, LPARAM) {
        states.push_back(AfxGetModuleState());
        if (raise != 0) {
            throw new COleException(E_FAIL);
        }
        return 0;
    }
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override {
        const BOOL result = CWnd::PreCreateWindow(cs);
        // Added after the base class has had its turn, so the bit is set whatever the base does
        // with the style.
        cs.style |= static_cast<LONG>(WS_CLIPCHILDREN);
        return result;
    }
    void OnEvent(UINT id, DISPID event, const CONTROLEVENTARG* args, UINT count) override {
        states.push_back(AfxGetModuleState());
        // The text is appended only when the first argument is of the Text kind; otherwise the
        // entry ends with a blank after the event number.
        log.push_back("event " + std::to_string(id) + " " + std::to_string(event) + " " +
                      (count > 0 && args[0].kind == CONTROLEVENTARG::Text ? args[0].text : ""));
        // Both records are made before the throw, so the tests can still see the event that raised
        // it.
        if (event == DISPID_NAVIGATECOMPLETE) {
            throw new COleException(E_FAIL); // ends here, not in the control
        }
    }
    // Only logs and does not delete the object, which lets tests keep their windows on the stack.
    void PostNcDestroy() override { log.push_back("gone"); }

    std::vector<std::string> log;
    std::vector<CModuleState*> states;
    bool failCreate = false;
};

// Private messages start above WM_USER so that they do not collide with the system's own.
constexpr UINT WM_THROW = WM_USER + 1;
constexpr UINT WM_THROW_STD = WM_USER + 2;
constexpr UINT WM_NOTE_STATE = WM_USER + 3;

// clang-format off
BEGIN_MESSAGE_MAP(CTestWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_COMMAND(1188, OnStop)
    ON_CONTROL(BN_DOUBLECLICKED, 1190, OnDoubleClick)
    ON_MESSAGE(WM_THROW, OnThrow)
    ON_MESSAGE(WM_THROW_STD, OnThrowStd)
    ON_MESSAGE(WM_NOTE_STATE, OnNoteState)
END_MESSAGE_MAP()
// clang-format on

class CWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            top.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 640, 480, nullptr, nullptr));
    }
    void TearDown() override {
        top.DestroyWindow();
        // Windows made by the test body are locals and are gone by now, so after top is destroyed
        // a count other than zero means a window was left behind.
        EXPECT_EQ(kov::WindowCount(), 0);
    }
    CTestWnd top;
};

TEST_F(CWndTest, CreationReachesTheTableFromWmCreateOn) {
    CTestWnd child;
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0x300B), nullptr, WS_CHILD | WS_VISIBLE,
                             CRect(0, 0, 10, 20), &top, 1020));
    // The size message arrives during creation, after the create message, and carries the client
    // size: the rectangle from 0,0 to 10,20 gives 10x20.
    EXPECT_EQ(child.log, (std::vector<std::string>{"create", "size 10x20"}));
    EXPECT_EQ(CWnd::FromHandle(child.GetSafeHwnd()), &child);
    EXPECT_EQ(child.GetParent(), &top);
    EXPECT_EQ(child.GetDlgCtrlID(), 1020);
    child.SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(child.log.back(), "size 640x480");
    CRect r;
    child.GetClientRect(r);
    EXPECT_EQ(r, CRect(0, 0, 640, 480));
}

TEST_F(CWndTest, AFailedOnCreateFailsTheCreation) {
    CTestWnd child;
    child.failCreate = true;
    EXPECT_FALSE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 1, 1), &top, 1));
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    // Even a creation that fails runs through to PostNcDestroy, which has the last entry.
    EXPECT_EQ(child.log.back(), "gone");
}

TEST_F(CWndTest, CommandRowsMatchIdentifierAndCode) {
    top.SendMessage(WM_COMMAND, MAKEWPARAM(1188, 0), 0);
    top.SendMessage(WM_COMMAND, MAKEWPARAM(1188, 1), 0);
    top.SendMessage(WM_COMMAND, MAKEWPARAM(1190, BN_CLICKED), 0);
    top.SendMessage(WM_COMMAND, MAKEWPARAM(1190, BN_DOUBLECLICKED), 0);
    // Posting only queues the command; its handler runs inside PumpMessages, so this "stop" comes
    // after the entries of the sent commands.
    top.PostMessage(WM_COMMAND, MAKEWPARAM(1188, 0), 0);
    kov::PumpMessages();
    const std::vector<std::string> tail(top.log.end() - 3, top.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"stop", "double", "stop"}));
}

TEST_F(CWndTest, ExceptionsEndWithTheMessageThatRaisedThem) {
    // Neither the framework's exception, thrown as a pointer, nor a standard one may leave
    // SendMessage; the result is then 0.
    EXPECT_EQ(top.SendMessage(WM_THROW), 0);
    EXPECT_EQ(top.SendMessage(WM_THROW_STD), 0);
}

TEST_F(CWndTest, PreCreateWindowAdjustsTheStyle) {
    CTestWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &top, 1));
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(child.GetSafeHwnd(), GWL_STYLE));
    EXPECT_EQ(style, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
}

TEST_F(CWndTest, DestructionDestroysTheWindowAndItsChildren) {
    auto* child = new CTestWnd;
    ASSERT_TRUE(child->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 1, 1), &top, 1));
    // On the stack, unlike child: its window goes with the parent's, but the object remains and
    // its log can still be read.
    CTestWnd grandchild;
    ASSERT_TRUE(grandchild.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 1, 1), child, 2));
    // Copied before the delete, as the handle is needed afterwards to show that neither the window
    // nor its binding is left.
    HWND hWnd = child->GetSafeHwnd();
    delete child;
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(grandchild.GetSafeHwnd(), nullptr);
    EXPECT_EQ(grandchild.log.back(), "gone");
    EXPECT_EQ(CWnd::FromHandle(hWnd), nullptr);
}

TEST_F(CWndTest, AControlIsCreatedAsTheObjectsWindowAndRaisesEventsToTheParent) {
    CWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_WebBrowser_V1, nullptr, WS_CHILD | WS_VISIBLE,
                                      CRect(0, 0, 0, 0), &top, 1001));
    ASSERT_NE(control.GetControlUnknown(), nullptr);
    EXPECT_EQ(control.GetParent(), &top);
    IWebBrowserControl* web = nullptr;
    ASSERT_EQ(control.GetControlUnknown()->QueryInterface(IID_IWebBrowserControl,
                                                          reinterpret_cast<void**>(&web)),
              S_OK);
    web->Navigate("http://server/", nullptr, nullptr, nullptr, nullptr);
    web->Release();
    // One Navigate raises two events, 100 and then 101, each under the control's identifier 1001.
    // The handler throws on the second, yet the call returns here normally.
    const std::vector<std::string> tail(top.log.end() - 2, top.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"event 1001 100 http://server/",
                                              "event 1001 101 http://server/"}));
    // A class identifier that names no known control: the creation fails and the object is left
    // without a window.
    const CLSID other = {9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
    CWnd none;
    EXPECT_FALSE(none.CreateControl(other, nullptr, WS_CHILD, CRect(), &top, 1));
    EXPECT_EQ(none.GetSafeHwnd(), nullptr);
}

// A window made while a component's state is current handles its messages and its controls
// events in that state, whoever sends or pumps them, and the caller's state comes back after.
TEST_F(CWndTest, AWindowHandlesItsMessagesInTheModuleStateItWasMadeIn) {
    CModuleState component(reinterpret_cast<HINSTANCE>(0x5A000));
    CTestWnd child;
    {
        // The component's state is current only inside this block, so child is the one window made
        // in it; top and the control are made outside.
        AFX_MANAGE_STATE(&component);
        ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 1, 1), &top, 1));
    }
    CWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_WebBrowser_V1, nullptr, WS_CHILD, CRect(0, 0, 1, 1),
                                      &child, 1001));
    IWebBrowserControl* web = nullptr;
    ASSERT_EQ(control.GetControlUnknown()->QueryInterface(IID_IWebBrowserControl,
                                                          reinterpret_cast<void**>(&web)),
              S_OK);
    struct Case {
        const char* how;
        std::function<void()> deliver;
    };
    const Case cases[] = {
        {"sent", [&] { child.SendMessage(WM_NOTE_STATE); }},
        {"posted and pumped",
         [&] {
             child.PostMessage(WM_NOTE_STATE);
             kov::PumpMessages();
         }},
        {"raising an exception", [&] { child.SendMessage(WM_NOTE_STATE, 1); }},
        {"a control's events",
         [&] { web->Navigate("http://server/", nullptr, nullptr, nullptr, nullptr); }},
    };
    // The deliveries are made with a third state current, so a handler that simply ran in its
    // caller's state would record host and fail.
    CModuleState host(nullptr);
    AFX_MANAGE_STATE(&host);
    for (const Case& c : cases) {
        // Cleared for each case, so that a delivery that never arrives is noticed instead of
        // passing on the previous entries.
        child.states.clear();
        c.deliver();
        ASSERT_FALSE(child.states.empty()) << c.how;
        for (CModuleState* seen : child.states) {
            EXPECT_EQ(seen, &component) << c.how;
        }
        // This also covers the case that throws: the state has to be put back when the handler
        // ends by an exception.
        EXPECT_EQ(AfxGetModuleState(), &host) << c.how;
    }
    // Held until here because the last case calls through this pointer.
    web->Release();
}

TEST_F(CWndTest, FocusGoesToTheWindow) {
    CTestWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 1, 1), &top, 1));
    child.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &child);
}

} // namespace
