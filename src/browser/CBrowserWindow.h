// The browser pane: a child window over the channel window's client area that holds the web
// control, shows the channel's pages in it and turns the special addresses that pages follow
// into commands for the channel window (ChannelCommands.h).
#pragma once

#include "browser/CBrowser.h"
#include "browser/CBrowserUIHandler.h"
#include "browser/PlayRequest.h"
#include "framework/CWnd.h"

#include <cstdint>
#include <string>

class CBrowserWindow : public CWnd {
    DECLARE_DYNCREATE(CBrowserWindow)
    DECLARE_MESSAGE_MAP()

public:
    CBrowserWindow() = default;
    ~CBrowserWindow() override;

    void SetInstallPath(const std::string& path) { m_strInstallPath = path; }
    void SetCDPath(const std::string& path) { m_strCDPath = path; }
    // Sizes the control to width x height, its border pushed outside the pane.
    void ResizeBrowser(std::int32_t width, std::int32_t height);
    // Shows the address unless it is already shown; false when there is no control or the
    // control failed.
    bool Navigate(const std::string& address);
    // Stops the control (command 1188; also called before video plays).
    void StopBrowser();
    std::string GetParameter() const { return m_strParameter; }

    // The navigation command protocol: examines an address the control is about to open.
    void OnBeforeNavigate(LPCSTR URL, LONG Flags, LPCSTR TargetFrameName, const void* PostData,
                          LPCSTR Headers, BOOL* Cancel);
    void OnNavigateComplete(LPCSTR URL);
    bool GetUrlParameter(const std::string& address, const std::string& key, std::string& value);
    bool GetUrlNumber(const std::string& address, const std::string& key, std::int32_t& value);
    // Lower case, every "%20" a blank, then the first "{i}" and the first "{cd}" replaced by
    // the installation and CD paths.
    void ExpandPathMacros(std::string& text);
    // Fills the disc, user and manufacturer placeholders of an internet address.
    std::string BuildInternetAddress(const std::string& address);

    // The control's address, as a DOS path for a file address.
    std::string GetCurrentLocation();
    // "C:/My%20Files/a%2Fb.htm" -> "C:\My Files\a\b.htm". A "%" that is neither doubled nor
    // followed by two hexadecimal digits stays as it is.
    static std::string DecodeFilePath(const std::string& text);

    CBrowser* m_pBrowser = nullptr;
    std::string m_strParameter;
    std::string m_strCDPath;
    std::string m_strInstallPath;
    PlayRequest m_request;
    CBrowserUIHandler m_uiHandler;

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnEvent(UINT controlId, DISPID event, const CONTROLEVENTARG* args, UINT count) override;

    int OnCreate(LPCREATESTRUCTA cs);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(HDC hdc);
    void OnGoHome();
    void OnGoSearch();
    void OnRefresh();

private:
    void CreateBrowser();
    // The disc identifier on the CD path as the disc probe delivers it ("&" first), or empty.
    std::string ReadDiscIdentifier();
    bool HasBrowserWindow() const;
    // Whether the navigation being examined comes from a page of this machine (a file
    // address), or from no page at all. During BeforeNavigate the control reports as its
    // address the page that the navigation comes from; a page from anywhere else (the
    // network, or one that a network page made) may not print or play the files of this
    // machine. An address that cannot be read is no local page.
    bool ComesFromLocalPage();
    // Runs one of the four browser commands, then gives the focus to the channel window.
    template <class Member> void RunBrowserCommand(Member member);
    void HandlePseudoAddress(std::string U, BOOL* Cancel);
    void HandleOrdinaryAddress(std::string U, BOOL* Cancel);
    BOOL PostToChannel(WPARAM code, LPARAM payload);
    void PostCommand(WPARAM code);
    void PostPrintCommand(const std::string& file, BOOL* Cancel);
};
