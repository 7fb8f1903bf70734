// The host's video player over libmpv: what the channel plays through IHostVideoPlayer (DVD
// titles, chapters and ranges of the disc in the drive, media files by path), the channel
// selection and the error reports. Every call comes on the host's main thread; mpv's events are
// read there too (during the calls that wait for mpv, and from the GLib main loop).
// mpv, libmpv itself and the video area are started by the first OpenMedia (see CMpvLibrary):
// a channel opens what it plays before anything else, and most runs play nothing for a while.
#pragma once

#include "CVideoArea.h"
#include "MpvPlayerOptions.h"
#include "host/IHostChannelSelect.h"
#include "host/IHostErrorReport.h"
#include "host/IHostVideoPlayer.h"
#include "kov/ComObject.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

struct mpv_handle;
struct mpv_event;
class CDvdTitles;
class CMpvLibrary;

class CMpvPlayer : public kov::ComObject<IHostVideoPlayer, IHostChannelSelect, IHostErrorReport> {
public:
    explicit CMpvPlayer(MpvPlayerOptions options);
    ~CMpvPlayer() override;

    // IHostVideoPlayer
    HRESULT Unused3() override { return E_NOTIMPL; }
    HRESULT Unused4() override { return E_NOTIMPL; }
    HRESULT Unused5() override { return E_NOTIMPL; }
    HRESULT Unused6() override { return E_NOTIMPL; }
    HRESULT Unused7() override { return E_NOTIMPL; }
    HRESULT SetVideoLeft(LONG lLeft) override;
    HRESULT Unused9() override { return E_NOTIMPL; }
    HRESULT SetVideoTop(LONG lTop) override;
    HRESULT Unused11() override { return E_NOTIMPL; }
    HRESULT SetVideoWidth(LONG lWidth) override;
    HRESULT Unused13() override { return E_NOTIMPL; }
    HRESULT SetVideoHeight(LONG lHeight) override;
    HRESULT Unused15() override { return E_NOTIMPL; }
    HRESULT SetVideoMode(LONG lMode) override;
    HRESULT SelectSource(LONG lReserved1, LONG lReserved2, LONG lType) override;
    HRESULT OpenMedia(BSTR bstrFile, HWND hwndOwner) override;
    HRESULT PlayTitle(LONG lTitle, LONG lFrom, LONG lTo) override;
    HRESULT PlayChapter(LONG lTitle, LONG lChapter, LONG lFrom, LONG lTo) override;
    HRESULT Unused21() override { return E_NOTIMPL; }
    HRESULT Unused22() override { return E_NOTIMPL; }
    HRESULT Unused23() override { return E_NOTIMPL; }
    HRESULT Unused24() override { return E_NOTIMPL; }
    HRESULT Unused25() override { return E_NOTIMPL; }
    HRESULT Unused26() override { return E_NOTIMPL; }
    HRESULT StopPlayback() override;

    // IHostChannelSelect
    HRESULT SelectChannel(BSTR bstrChannel) override;

    // IHostErrorReport
    HRESULT ReportError(const INErrorRecord* pError) override;

    // Saves the video frame shown now as a PNG file (without the host window around it).
    // False when nothing plays or mpv cannot write the file.
    bool SaveVideoFrame(const std::string& pngPath);

protected:
    void* FindInterface(REFIID riid) override;

private:
    enum class Source { None, Dvd, MediaFile };
    enum class Until { Loaded, Playing };
    // What a play call waits for before it reads back what mpv plays.
    enum class Awaiting { Nothing, StartOfFile, FirstPicture };
    // Where a play call starts and ends, in seconds of the title or file; nothing: its own
    // beginning or end.
    struct Span {
        std::optional<double> start;
        std::optional<double> end;
    };

    // Loads libmpv and starts mpv, once; false when that failed (now or before).
    bool StartMpv();
    HRESULT OpenDvd();
    HRESULT OpenMediaFile(const std::string& file);
    HRESULT PlayOpened(int title, std::optional<int> chapter, Span span, bool range);
    HRESULT PlayDvd(int title, std::optional<int> chapter, Span span, bool range);
    HRESULT Play(const std::string& url, Span span, bool range);
    HRESULT LoadAndWait(const std::string& url, const std::string& fileOptions, Until until);
    void WaitForEndOfFile();
    void ShowVideo();
    void HideVideo();
    void ThrowIfAsked();
    void HandleEvent(const mpv_event& event);
    void LogPlaybackStarted();
    void DrainEvents();
    static void OnMpvWakeup(void* self);
    static int OnDrainEvents(void* self);
    void Log(const std::string& line) const;

    MpvPlayerOptions m_options;
    const CMpvLibrary* m_library = nullptr; // once StartMpv loaded it
    mpv_handle* m_mpv = nullptr;
    bool m_startTried = false;
    std::unique_ptr<CDvdTitles> m_dvd; // the open disc's titles, when libdvdread reads them
    std::unique_ptr<CVideoArea> m_video;
    CVideoArea::Placement m_placement;
    LONG m_mode = 0;
    Source m_opened = Source::None;
    std::string m_openedPath;  // the Unix path of the open media file or disc
    bool m_mpvHasFile = false; // between mpv's start and end of a file
    Awaiting m_awaitingPicture = Awaiting::Nothing;
    bool m_rangeAsked = false; // the play call gave a start or an end
    std::atomic<bool> m_drainPending{false};
};
