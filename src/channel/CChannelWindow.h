// The channel's main window: it owns the disc-set configuration, the disc probe, the entries'
// thumbnails and the browser pane that covers it; it finds the disc, shows the page for it,
// follows insertions and ejections, carries out the commands the pane posts (ChannelCommands.h)
// through the host's site and video player, and saves its state value.
#pragma once

#include "browser/CBrowserWindow.h"
#include "browser/PlayRequest.h"
#include "dib/CDib.h"
#include "framework/CPtrArray.h"
#include "framework/CRect.h"
#include "framework/CWnd.h"
#include "host/CINException.h"
#include "host/HostSite.h"
#include "host/IHostBanner.h"
#include "host/IHostVideoPlayer.h"
#include "kov/ComPtr.h"
#include "set/CDiscProbe.h"
#include "set/CSet.h"
#include "set/CThumbNail.h"

#include <memory>
#include <string>

class CArchive;

class CChannelWindow : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    // Reads the CD path (registry, else the first CD-ROM drive, else "d:"), locates the set file
    // named by string 1189 and reads the disc's label and identifier. No window exists yet.
    CChannelWindow();
    // Destroys the window first if it still exists, so that commands still queued for it are
    // freed while the members are whole; then frees the thumbnails and releases the player.
    ~CChannelWindow() override;

    // The saved state value, 4 bytes little-endian.
    void Serialize(CArchive& ar) override;

    // Called at the end of creation: lays out the pane and shows the first page. Returns 1.
    virtual BOOL InitChannel(LPCREATESTRUCTA cs);

    // Moves the pane over the whole client area and sizes its control. Returns 1.
    BOOL LayoutPane();
    // Tells the host the entry's banner and shows the entry's page.
    void SelectEntry(const CThumbNail* record);
    // The page for a disc of no entry, and the page for a missing disc; both clear the host's
    // banner and reset the state value.
    void ShowNoChannelPage();
    void ShowNoDvdPage();
    // Takes the host's player: the result of querying it for IHostVideoPlayer. A player held
    // before is released, also when the new one does not answer.
    HRESULT SetVideoPlayer(IUnknown* unknown);
    // Stops the host's player, if there is one.
    void StopVideo();
    // The host reports a disc inserted or ejected.
    void OnInsertMedia();
    void OnEjectMedia();

    // Plays a request through the host's player: stops the pane's browser and the player, then
    // selects the source, places the video over the desktop, opens the media and plays the
    // chapter or the title (range). A failure to open shows why. The request is a copy: the
    // pane may take another one, or the host close the channel, while the player is called.
    void Play(PlayRequest request);

    // The fields, in their order.
    CDib m_dib[3];                                // drawn when painting; never given an image
    LONG m_nState = 0;                            // the saved state value
    CPtrArray m_arThumbnails;                     // CThumbNail*, one per entry, owned
    kov::ComPtr<IHostVideoPlayer> m_pVideoPlayer; // null until the host hands one over
    CSet m_set;
    PlayRequest m_defaultRequest; // what the play-disc command plays
    std::string m_strDiscLabel;
    BOOL m_bDiscPresent = FALSE; // whether the label could be read
    std::string m_strDiscID;     // as the probe reads it ("&" first), lower case
    CDiscProbe m_discProbe;
    std::string m_strCDPath;
    HostSite* m_pHostSite = nullptr; // the host's, held without a reference
    CBrowserWindow m_browser;
    CRect m_rcClient; // as LayoutPane last read it

protected:
    // The window does not delete itself: its owner does.
    void PostNcDestroy() override {}

    int OnCreate(LPCREATESTRUCTA cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(HDC hdc);
    void OnPaint();
    // WM_COMMAND 1190, clicked or double-clicked: checks the disc and plays the default
    // request.
    void OnPlayDisc();
    // WM_CHANNELCMD: the pane's commands. Returns 0.
    LRESULT OnChannelCommand(WPARAM code, LPARAM payload);

    // The first two bitmap slots, as the paint draws them.
    void DrawBitmapSlots(CDC* dc);

private:
    // Where the channel looks for its disc: the registry's "CD Path", else the first CD-ROM
    // drive ("e:"), else "d:".
    static std::string FindCDPath();
    static std::string ReadCDPathValue();
    static std::string FirstCdromDrive();
    // A new CD path for the pane and the set (whose entries are read again with it).
    void UseCDPath(const std::string& cdPath);
    void FreeThumbnails();

    // The page at creation: the first entry whose label is the disc's label (IsSameVolumeName)
    // or its identifier.
    void ChooseFirstPage();
    // The entry's record, or the no-channel page for an entry that has none.
    void ShowEntryPage(int entry);
    // Clears the host's banner, resets the state value and shows the page.
    void ShowNoDiscPage(const std::string& page);
    // The host site's IHostBanner, or null.
    kov::ComPtr<IHostBanner> QueryBanner();

    // A DVD-Video disc with a readable label in the CD path's drive; otherwise the disc message
    // is shown and false returned.
    bool CheckDisc();
    // OpenInetChannel of the host's site, for an internet channel.
    void HandToHost(const std::string& address);
    // SelectChannel of the player's IHostChannelSelect.
    void SelectChannel(const std::string& channel);
    // Prints the text file of a print command's payload (null: nothing) and frees the payload.
    void PrintFile(LPARAM payload);
    // Playback from the source's selection on; a CINException of the player passes through.
    void PlayWith(IHostVideoPlayer* player, const PlayRequest& request);
    // Tells the user why the media could not be opened.
    void ShowOpenFailure(const std::string& file);
    // Hands the exception's record to the player's IHostErrorReport, if it has one, and
    // deletes the exception in every case.
    static void ReportPlayerError(IHostVideoPlayer* player, CINException* e);
    // Frees the print copies of the commands still queued for this window.
    void DropQueuedCommands();
    // A message box owned by the window, OK button, no icon. The window may be gone when it
    // returns (see Lifetime): callers do nothing after it.
    void ShowMessage(const std::string& text, const std::string& caption);

    // Whether the window object still lives: message boxes, the print dialog and the host's own
    // calls may run nested loops in which the host closes (and deletes) the channel. Take a
    // weak copy before such a call and look at it afterwards.
    std::weak_ptr<void> Lifetime() const { return m_lifetime; }
    std::shared_ptr<void> m_lifetime = std::make_shared<int>(0);
};
