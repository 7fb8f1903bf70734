// The wait cursor around ShowChannel on the headless backend, read from the cursors the platform
// was asked to show: the wait cursor first, the one shown before it last, whether or not there is
// a channel to show, and a wait the host began itself left as it is.
#include "ControlHost.h"
#include "framework/AfxWaitCursor.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <vector>

namespace kovtest {
namespace {

class ShowChannelCursor : public ControlHost {};

TEST_F(ShowChannelCursor, TheWaitCursorIsShownAroundTheWorkAndThePreviousOneComesBack) {
    const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    struct Case {
        const char* name;
        bool open;
        bool shownBefore;
        int cmd;
        bool hostWaits; // the host has begun a wait of its own around the call
        std::vector<HCURSOR> changes;
        bool visibleAfter;
        HCURSOR cursorAfter;
    };
    const Case cases[] = {
        {"show the hidden channel", true, false, SW_SHOW, false, {wait, arrow}, true, arrow},
        {"hide the shown channel", true, true, SW_HIDE, false, {wait, arrow}, false, arrow},
        {"no channel", false, false, SW_SHOW, false, {wait, arrow}, false, arrow},
        {"inside the host's wait", true, false, SW_SHOW, true, {wait}, true, wait},
    };
    CreateControl();
    CreateHostWindow();
    for (const Case& c : cases) {
        if (c.open) {
            ASSERT_EQ(Open(), S_OK) << c.name;
            if (c.shownBefore) {
                ASSERT_EQ(channel->ShowChannel(SW_SHOW), S_OK) << c.name;
            }
        }
        SetCursor(arrow);
        if (c.hostWaits) {
            AfxDoWaitCursor(1);
        }
        kov::ClearRecordedCursorChanges();

        EXPECT_EQ(channel->ShowChannel(c.cmd), S_OK) << c.name;
        EXPECT_EQ(kov::RecordedCursorChanges(), c.changes) << c.name;
        EXPECT_EQ(GetCursor(), c.cursorAfter) << c.name;
        EXPECT_EQ(AfxWaitCursorDepth(), c.hostWaits ? 1 : 0) << c.name;
        const HWND shown = ChannelWindow();
        EXPECT_EQ(shown != nullptr && IsWindowVisible(shown), c.visibleAfter) << c.name;

        if (c.hostWaits) {
            AfxDoWaitCursor(-1);
        }
        EXPECT_EQ(channel->CloseChannel(), S_FALSE) << c.name;
    }
}

} // namespace
} // namespace kovtest
