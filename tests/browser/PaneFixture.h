// A channel-like parent window with a browser pane in it, on the headless backend, in a fresh
// prefix; collects the commands that the pane posts.
#pragma once

#include "browser/CBrowserWindow.h"
#include "browser/ChannelCommands.h"
#include "framework/CRect.h"
#include "kov/kovwebcontrol.h"
#include "kov/kovwindows.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovtest {

struct PostedCommand {
    WPARAM code;
    LPARAM payload;
    std::string text; // the file path of a CMD_PRINT payload
    bool operator==(const PostedCommand&) const = default;
};

class PaneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(channel.CreateEx(0, AfxRegisterWndClass(0), nullptr, 0, 0, 0, 640, 480, nullptr,
                                     nullptr));
        ASSERT_TRUE(pane.Create(AfxRegisterWndClass(0x300B), nullptr, WS_CHILD | WS_VISIBLE,
                                CRect(0, 0, 0, 0), &channel, 1020));
        pane.SetInstallPath("C:\\App");
        pane.SetCDPath("d:");
    }
    void TearDown() override {
        TakePosted(); // frees print payloads
    }

    // The commands posted to the channel window since the last call, taken off the queue.
    std::vector<PostedCommand> TakePosted() {
        std::vector<PostedCommand> out;
        MSG msg;
        while (PeekMessageA(&msg, channel.GetSafeHwnd(), WM_CHANNELCMD, WM_CHANNELCMD, PM_REMOVE)) {
            PostedCommand c{msg.wParam, msg.lParam, ""};
            if (msg.wParam == CMD_PRINT && msg.lParam != 0) {
                char* copy = reinterpret_cast<char*>(msg.lParam);
                c.text = copy;
                c.payload = 0;
                ::operator delete(copy);
            }
            out.push_back(c);
        }
        return out;
    }
    LPARAM PanePayload() { return reinterpret_cast<LPARAM>(&pane); }
    HWND ControlWindow() {
        return pane.m_pBrowser != nullptr ? pane.m_pBrowser->GetSafeHwnd() : nullptr;
    }

    TempPrefix prefix;
    CWnd channel;
    CBrowserWindow pane;
};

} // namespace kovtest
