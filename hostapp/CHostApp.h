// The host's life: it picks the window backend, makes its window, creates the control by its
// ProgID from the prefix's registry, opens a channel in the window, gives the channel its saved
// state, shows it and hands it the video player; then it runs the main loop (the script, the
// drive watcher, the page and message-box observers) until it is told to end; then it saves the
// state, closes the channel and lets the module go.
#pragma once

#include "CChannelStateFile.h"
#include "CDriveMonitor.h"
#include "CHostLog.h"
#include "CHostOptions.h"
#include "CHostScript.h"
#include "CHostSite.h"
#include "CHostWindow.h"
#include "control/IChannel.h"
#include "kov/ComPtr.h"

#include <memory>
#include <optional>
#include <string>

using GMainLoop = struct _GMainLoop;

class CHostApp : private CHostScript::Host {
public:
    explicit CHostApp(CHostOptions options);
    ~CHostApp();
    CHostApp(const CHostApp&) = delete;
    CHostApp& operator=(const CHostApp&) = delete;

    // The process's exit status (see CHostOptions::Usage).
    int Run();

private:
    bool Prepare();
    bool CreateControl();
    bool OpenChannel();
    void HandOverPlayer();
    void RestoreState();
    void SaveState();
    void CloseChannel();
    void RunLoop();
    static int OnTick(void* self);
    void Tick();

    // What the channel and the platform tell the host.
    void OnPageLoaded(HWND control, const std::string& url);
    void OnBanner(const std::string& banner);
    void OnClearBanner();
    void OnInternetChannel(const std::string& address);
    void OnDriveChange(CDriveMonitor::Change change);
    void OnResized(int width, int height);
    bool IsInChannelArea(HWND hWnd) const;

    // CHostScript::Host.
    bool FollowLink(const std::string& what, std::string* problem) override;
    bool InsertDisc(const std::string& disc, std::string* problem) override;
    bool EjectDisc(std::string* problem) override;
    bool SaveScreenshot(const std::string& file, std::string* problem) override;
    bool AnswerMessageBox() override;
    void Quit() override;

    void QuitWith(int status);
    void Fail(const std::string& message);
    bool PutInDrive(const std::string& folder, std::string* problem);
    static std::string DiscsFolder();

    CHostOptions m_options;
    CHostLog m_log;
    CChannelStateFile m_stateFile;
    CDriveMonitor m_drives;
    std::optional<CHostScript> m_script;
    std::unique_ptr<CHostWindow> m_window;
    kov::ComPtr<CHostSite> m_site;
    kov::ComPtr<IChannel> m_channel;
    kov::ComPtr<IUnknown> m_player;
    bool m_gtk = false;
    bool m_channelOpen = false;
    HWND m_webControl = nullptr; // the channel's web control, once it has loaded a page
    bool m_screenshotTaken = false;
    bool m_inTick = false;
    long long m_lastDriveLook = 0;
    GMainLoop* m_loop = nullptr;
    int m_exitStatus = 0;
};
