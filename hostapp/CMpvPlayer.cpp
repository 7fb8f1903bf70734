#include "CMpvPlayer.h"
#include "Cp1252Text.h"

#include "CDvdTitleStream.h"
#include "CDvdTitles.h"
#include "CMpvLibrary.h"
#include "CVideoArea.h"
#include "combaseapi.h"
#include "host/CINException.h"
#include "kov/kovplatform.h"
#include "winnls.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// How the channel's numbers become mpv's:
// - Titles and chapters count from 1 in the channel, as on the disc and in libdvdread's title
//   table. (mpv's own dvd://N counts titles from 0: dvd://0 is the disc's title 1, and dvd://2
//   on a disc of two titles fails with "Title out of range".)
// - A title plays as kovdvd://TITLE/DEVICE (see CDvdTitleStream.h): mpv cannot seek inside its
//   own dvd:// titles other than the first. Only a disc whose tables libdvdread cannot read is
//   left to mpv's dvd://.
// - A chapter plays from its start as the disc's tables give it, to the end of its title.
// - PlayTitle's from and to are seconds from the start of the title (or of the media file), -1
//   when not given; they become mpv's file options start and end.
// - Title -1 (the channel's default request, "play the disc") is the disc's first title.

namespace {

constexpr LONG kNotGiven = -1;
constexpr LONG kSourceDvd = 0;
constexpr LONG kSourceMediaFile = 1;
constexpr LONG kRefusedPlayCode = 0x1001;
constexpr const char* kRefusedPlayMessage = "The player is set to refuse playback.";
// The open only checks that the media loads: it stays paused at its start, in the video area
// that is not shown yet, until a play call loads it again where it is to start.
constexpr const char* kOpenOptions = "pause=yes";

std::string Utf8(BSTR text) {
    if (text == nullptr) {
        return {};
    }
    gchar* converted =
        g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text),
                        static_cast<glong>(SysStringLen(text)), nullptr, nullptr, nullptr);
    std::string result = converted != nullptr ? converted : "";
    g_free(converted);
    return result;
}

// The 8-bit text the platform's DOS paths are made of.
std::string CodePageText(BSTR text) {
    const int units = static_cast<int>(SysStringLen(text));
    if (text == nullptr || units == 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, units, result.data(), size, nullptr, nullptr);
    return result;
}

bool IsDiscName(const std::string& file) {
    return g_ascii_strcasecmp(file.c_str(), "DVDVideo") == 0;
}

// "C:\Movies\a.mpg" or "{i}video\a.mpg" as the channel hands them over; a Unix path has neither
// a drive letter nor a backslash.
bool IsDosPath(const std::string& file) {
    const bool driveLetter = file.size() >= 2 && g_ascii_isalpha(file[0]) && file[1] == ':';
    return driveLetter || file.find('\\') != std::string::npos;
}

std::string ResultText(HRESULT hr) {
    if (hr == S_OK) {
        return "0";
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// Seconds as mpv reads them, whatever the process's locale says about decimal commas.
std::string SecondsText(double seconds) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 2);
    return std::string(text, end.ptr);
}

std::optional<double> Given(LONG value) {
    return value >= 0 ? std::optional<double>(value) : std::nullopt;
}

const char* EndReasonName(mpv_end_file_reason reason) {
    switch (reason) {
    case MPV_END_FILE_REASON_EOF:
        return "eof";
    case MPV_END_FILE_REASON_STOP:
        return "stop";
    case MPV_END_FILE_REASON_QUIT:
        return "quit";
    case MPV_END_FILE_REASON_ERROR:
        return "error";
    case MPV_END_FILE_REASON_REDIRECT:
        return "redirect";
    }
    return "unknown";
}

std::optional<std::string> StringProperty(const CMpvLibrary& library, mpv_handle* mpv,
                                          const char* name) {
    char* value = library.get_property_string(mpv, name);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string result = value;
    library.free(value);
    return result;
}

std::optional<double> DoubleProperty(const CMpvLibrary& library, mpv_handle* mpv,
                                     const char* name) {
    double value = 0;
    if (library.get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) < 0) {
        return std::nullopt;
    }
    return value;
}

// The title of the disc (from 1) that mpv's path plays: kovdvd://TITLE/DEVICE or mpv's own
// dvd://N; 0 for another path.
int TitleOfDvdPath(const std::string& path) {
    if (const auto address = CDvdTitleStream::Parse(path)) {
        return address->first;
    }
    constexpr std::string_view kScheme = "dvd://";
    if (path.compare(0, kScheme.size(), kScheme) != 0) {
        return 0;
    }
    int index = -1;
    const char* first = path.data() + kScheme.size();
    const auto parsed = std::from_chars(first, path.data() + path.size(), index);
    return parsed.ec == std::errc() && parsed.ptr != first && index >= 0 ? index + 1 : 0;
}

std::string FileOptions(const std::optional<double>& start, const std::optional<double>& end) {
    std::string options;
    if (start) {
        options = "start=" + SecondsText(*start);
    }
    if (end) {
        options += (options.empty() ? "end=" : ",end=") + SecondsText(*end);
    }
    return options;
}

} // namespace

CMpvPlayer::CMpvPlayer(MpvPlayerOptions options) : m_options(std::move(options)) {
    // mpv refuses to start unless numbers are read and written with a decimal point; GTK's
    // start-up sets the user's locale, which may have a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
}

bool CMpvPlayer::StartMpv() {
    if (m_mpv != nullptr || m_startTried) {
        return m_mpv != nullptr;
    }
    m_startTried = true;
    std::string problem;
    m_library = CMpvLibrary::Get(&problem);
    if (m_library == nullptr) {
        Log("mpv cannot be loaded: " + problem);
        return false;
    }
    const CMpvLibrary& mpv = *m_library;
    m_mpv = mpv.create();
    if (m_mpv == nullptr) {
        Log("mpv cannot be created");
        return false;
    }
    const auto setOption = [&](const char* name, const char* value) {
        mpv.set_option_string(m_mpv, name, value);
    };
    // The player is the host's alone: no user configuration, scripts, key bindings or terminal.
    setOption("config", "no");
    setOption("load-scripts", "no");
    setOption("ytdl", "no");
    setOption("terminal", "no");
    setOption("input-default-bindings", "no");
    setOption("input-vo-keyboard", "no");
    setOption("osc", "no");
    setOption("idle", "yes");
    // Start times are kept to the picture: mpv goes back to the picture group before the time
    // (the demuxer's seek in an MPEG program stream may land a little after it) and decodes on.
    setOption("hr-seek", "yes");
    setOption("hr-seek-demuxer-offset", "1.5");
    if (m_options.videoParent != nullptr) {
        // mpv renders for the host's video area (CVideoArea), never in a window of its own.
        // Pictures are handed over when they are due, so that drawing them never holds up the
        // host's main loop.
        setOption("vo", "libmpv");
        setOption("video-timing-offset", "0");
    } else {
        setOption("vo", "null");
        setOption("ao", "null");
    }
    if (mpv.initialize(m_mpv) < 0) {
        Log("mpv cannot be initialised");
        mpv.terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return false;
    }
    if (!CDvdTitleStream::Register(mpv, m_mpv)) {
        Log("mpv does not take the player's DVD titles");
    }
    if (m_options.videoParent != nullptr) {
        m_video = std::make_unique<CVideoArea>(m_options.videoParent);
        if (!m_video->AttachPlayer(mpv, m_mpv)) {
            Log("player: mpv cannot render video for the host window; the video is not shown");
            mpv.set_property_string(m_mpv, "vo", "null");
        }
    }
    mpv.set_wakeup_callback(m_mpv, &CMpvPlayer::OnMpvWakeup, this);
    return true;
}

CMpvPlayer::~CMpvPlayer() {
    if (m_mpv != nullptr) {
        Log("player: mpv ends");
        // Once the callback is cleared mpv calls it no more, so at most the one drain already
        // asked of the main loop is left to take back.
        m_library->set_wakeup_callback(m_mpv, nullptr, nullptr);
        g_idle_remove_by_data(this);
        // mpv's video output ends with the rendering, which must end before mpv does; the
        // area's widget goes last.
        if (m_video) {
            m_video->DetachPlayer();
        }
        m_library->terminate_destroy(m_mpv);
    }
    m_video.reset();
}

void* CMpvPlayer::FindInterface(REFIID riid) {
    if (IsEqualIID(riid, IID_IHostVideoPlayer)) {
        return static_cast<IHostVideoPlayer*>(this);
    }
    if (IsEqualIID(riid, IID_IHostChannelSelect)) {
        return static_cast<IHostChannelSelect*>(this);
    }
    if (IsEqualIID(riid, IID_IHostErrorReport)) {
        return static_cast<IHostErrorReport*>(this);
    }
    return nullptr;
}

// The placement and the mode are only remembered: they take effect when video plays. The
// channel always asks for the whole desktop, which shows the video full screen over the host
// window. The two modes it sets (0x10000000 for a title or a range, 0x1100 for a chapter) say
// how the playback was asked for; the picture looks the same for both.
HRESULT CMpvPlayer::SetVideoLeft(LONG lLeft) {
    Log("channel->player SetVideoLeft(" + std::to_string(lLeft) + ")");
    m_placement.left = lLeft;
    return S_OK;
}

HRESULT CMpvPlayer::SetVideoTop(LONG lTop) {
    Log("channel->player SetVideoTop(" + std::to_string(lTop) + ")");
    m_placement.top = lTop;
    return S_OK;
}

HRESULT CMpvPlayer::SetVideoWidth(LONG lWidth) {
    Log("channel->player SetVideoWidth(" + std::to_string(lWidth) + ")");
    m_placement.width = lWidth;
    return S_OK;
}

HRESULT CMpvPlayer::SetVideoHeight(LONG lHeight) {
    Log("channel->player SetVideoHeight(" + std::to_string(lHeight) + ")");
    m_placement.height = lHeight;
    return S_OK;
}

HRESULT CMpvPlayer::SetVideoMode(LONG lMode) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "0x%X", static_cast<unsigned>(lMode));
    Log(std::string("channel->player SetVideoMode(") + mode + ")");
    m_mode = lMode;
    return S_OK;
}

HRESULT CMpvPlayer::SelectSource(LONG lReserved1, LONG lReserved2, LONG lType) {
    const HRESULT hr = lType == kSourceDvd || lType == kSourceMediaFile ? S_OK : E_INVALIDARG;
    Log("channel->player SelectSource(" + std::to_string(lReserved1) + ", " +
        std::to_string(lReserved2) + ", " + std::to_string(lType) + ") = " + ResultText(hr));
    return hr;
}

HRESULT CMpvPlayer::OpenMedia(BSTR bstrFile, HWND /*hwndOwner*/) {
    // The video goes into the host's own area, not into the channel's window.
    const std::string file = Utf8(bstrFile);
    const std::string dosFile = CodePageText(bstrFile);
    SysFreeString(bstrFile);
    HRESULT hr = E_FAIL;
    if (!StartMpv()) {
        Log("player: mpv is not running");
    } else if (IsDiscName(file)) {
        hr = OpenDvd();
    } else {
        hr = OpenMediaFile(IsDosPath(dosFile) ? dosFile : file);
    }
    Log("channel->player OpenMedia(\"" + file + "\") = " + ResultText(hr));
    return hr;
}

HRESULT CMpvPlayer::OpenDvd() {
    m_opened = Source::None;
    const std::optional<std::string> device =
        m_options.dvdDevice ? m_options.dvdDevice() : std::nullopt;
    if (!device) {
        Log("player: the drive holds no disc");
        return E_FAIL;
    }
    auto titles = std::make_unique<CDvdTitles>();
    std::string error;
    const auto logNotice = [this](const std::string& line) { Log("dvdread " + line); };
    const bool readable = titles->Read(*device, error, logNotice) && titles->TitleCount() > 0;
    HRESULT hr = E_FAIL;
    if (readable) {
        // The disc opens as its first title does; mpv's own DVD playback (libdvdnav, which
        // writes to the terminal) is kept for the discs libdvdread cannot read.
        hr = LoadAndWait(CDvdTitleStream::Address(1, *device), kOpenOptions, Until::Loaded);
        m_dvd = std::move(titles);
    } else {
        // mpv may play the disc all the same; its titles are then played from their start.
        Log("player: " + *device + ": " + (error.empty() ? "the disc has no titles" : error));
        m_dvd.reset();
        m_library->set_property_string(m_mpv, "dvd-device", device->c_str());
        hr = LoadAndWait("dvd://", kOpenOptions, Until::Loaded);
    }
    if (FAILED(hr)) {
        m_dvd.reset();
        return hr;
    }
    m_opened = Source::Dvd;
    m_openedPath = *device;
    return hr;
}

HRESULT CMpvPlayer::OpenMediaFile(const std::string& file) {
    m_opened = Source::None;
    std::optional<std::string> unixPath = file;
    if (IsDosPath(file)) {
        unixPath = kov::DosToUnixPath(file);
    }
    if (!unixPath || unixPath->empty()) {
        Log("player: " + file + " is on no drive");
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    }
    const HRESULT hr = LoadAndWait(*unixPath, kOpenOptions, Until::Loaded);
    if (SUCCEEDED(hr)) {
        m_opened = Source::MediaFile;
        m_openedPath = *unixPath;
    }
    return hr;
}

HRESULT CMpvPlayer::PlayTitle(LONG lTitle, LONG lFrom, LONG lTo) {
    Log("channel->player PlayTitle(" + std::to_string(lTitle) + ", " + std::to_string(lFrom) +
        ", " + std::to_string(lTo) + ")");
    ThrowIfAsked();
    Span span{Given(lFrom), Given(lTo)};
    if (span.start && span.end && *span.end <= *span.start) {
        Log("player: the range ends before it starts; it plays to the end");
        span.end.reset();
    }
    const bool range = span.start.has_value() || span.end.has_value();
    return PlayOpened(lTitle == kNotGiven ? 1 : lTitle, std::nullopt, span, range);
}

// The channel passes -1 for from and to here: the chapter plays to the end of its title.
HRESULT CMpvPlayer::PlayChapter(LONG lTitle, LONG lChapter, LONG lFrom, LONG lTo) {
    Log("channel->player PlayChapter(" + std::to_string(lTitle) + ", " + std::to_string(lChapter) +
        ", " + std::to_string(lFrom) + ", " + std::to_string(lTo) + ")");
    ThrowIfAsked();
    return PlayOpened(lTitle == kNotGiven ? 1 : lTitle, static_cast<int>(lChapter), Span{}, false);
}

HRESULT CMpvPlayer::PlayOpened(int title, std::optional<int> chapter, Span span, bool range) {
    switch (m_opened) {
    case Source::Dvd:
        return PlayDvd(title, chapter, span, range);
    case Source::MediaFile:
        if (chapter) {
            Log("player: a media file has no chapters; it plays from its start");
        }
        return Play(m_openedPath, chapter ? Span{} : span, range && !chapter);
    case Source::None:
        break;
    }
    Log("player: nothing is open to play");
    return E_FAIL;
}

HRESULT CMpvPlayer::PlayDvd(int title, std::optional<int> chapter, Span span, bool range) {
    if (m_dvd) {
        if (!m_dvd->TitleLength(title)) {
            Log("player: the disc has no title " + std::to_string(title));
            return E_INVALIDARG;
        }
        if (chapter) {
            span.start = m_dvd->ChapterStart(title, *chapter);
            if (!span.start) {
                Log("player: title " + std::to_string(title) + " has no chapter " +
                    std::to_string(*chapter));
                return E_INVALIDARG;
            }
        }
        return Play(CDvdTitleStream::Address(title, m_openedPath), span, range);
    }
    // A disc whose tables libdvdread cannot read is left to mpv's own DVD playback, which can
    // only start a title at its beginning.
    if (title < 1) {
        Log("player: the disc has no title " + std::to_string(title));
        return E_INVALIDARG;
    }
    Log("player: the disc's tables cannot be read; title " + std::to_string(title) +
        " plays from its start");
    return Play("dvd://" + std::to_string(title - 1), Span{}, false);
}

HRESULT CMpvPlayer::Play(const std::string& url, Span span, bool range) {
    ShowVideo();
    m_rangeAsked = range;
    m_awaitingPicture = Awaiting::StartOfFile;
    const HRESULT hr = LoadAndWait(url, FileOptions(span.start, span.end), Until::Playing);
    if (FAILED(hr)) {
        m_awaitingPicture = Awaiting::Nothing;
        HideVideo();
    }
    return hr;
}

void CMpvPlayer::ShowVideo() {
    if (m_video) {
        m_video->Show(m_placement);
    }
}

void CMpvPlayer::HideVideo() {
    if (m_video) {
        m_video->Hide();
    }
}

HRESULT CMpvPlayer::StopPlayback() {
    Log("channel->player StopPlayback()");
    if (m_mpv == nullptr) {
        return S_OK;
    }
    m_awaitingPicture = Awaiting::Nothing;
    if (m_mpvHasFile) {
        const char* stop[] = {"stop", nullptr};
        m_library->command(m_mpv, stop);
        WaitForEndOfFile();
    }
    m_opened = Source::None;
    HideVideo();
    return S_OK;
}

HRESULT CMpvPlayer::SelectChannel(BSTR bstrChannel) {
    Log("channel->player SelectChannel(\"" + Utf8(bstrChannel) + "\")");
    SysFreeString(bstrChannel);
    return S_OK;
}

HRESULT CMpvPlayer::ReportError(const INErrorRecord* pError) {
    if (pError == nullptr) {
        Log("channel->player ReportError(null)");
        return E_POINTER;
    }
    // The record is the host's own, 8-bit text in the code page.
    const std::string message(pError->szMessage,
                              strnlen(pError->szMessage, INErrorRecord::kMessageSize));
    Log("channel->player ReportError(" + std::to_string(pError->lCode) + ", \"" +
        Cp1252ToUtf8(message) + "\")");
    return S_OK;
}

bool CMpvPlayer::SaveVideoFrame(const std::string& pngPath) {
    if (m_mpv == nullptr) {
        return false;
    }
    const char* screenshot[] = {"screenshot-to-file", pngPath.c_str(), "video", nullptr};
    return m_library->command(m_mpv, screenshot) >= 0;
}

void CMpvPlayer::ThrowIfAsked() {
    if (m_options.throwOnPlay) {
        Log("player: throws CINException(" + std::to_string(kRefusedPlayCode) + ")");
        throw new CINException(kRefusedPlayCode, kRefusedPlayMessage);
    }
}

HRESULT CMpvPlayer::LoadAndWait(const std::string& url, const std::string& fileOptions,
                                Until until) {
    const char* load[] = {"loadfile", url.c_str(), "replace", fileOptions.c_str(), nullptr};
    const int loaded = m_library->command(m_mpv, load);
    if (loaded < 0) {
        Log("mpv loadfile " + url + ": " + m_library->error_string(loaded));
        return E_FAIL;
    }
    // The file that the new one replaces ends first; only the events after the new file's
    // start speak of it.
    bool started = false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.openTimeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Log("mpv " + url + ": no answer within " + std::to_string(m_options.openTimeoutMs) +
                " ms");
            const char* stop[] = {"stop", nullptr};
            m_library->command(m_mpv, stop);
            return E_FAIL;
        }
        const mpv_event* event = m_library->wait_event(m_mpv, left.count());
        if (event->event_id == MPV_EVENT_NONE) {
            continue;
        }
        HandleEvent(*event);
        switch (event->event_id) {
        case MPV_EVENT_START_FILE:
            started = true;
            break;
        case MPV_EVENT_FILE_LOADED:
            if (started && until == Until::Loaded) {
                return S_OK;
            }
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (started && until == Until::Playing) {
                return S_OK;
            }
            break;
        case MPV_EVENT_END_FILE:
            if (started) {
                return E_FAIL;
            }
            break;
        default:
            break;
        }
    }
}

void CMpvPlayer::WaitForEndOfFile() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.openTimeoutMs);
    while (m_mpvHasFile) {
        const auto left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Log("mpv: the stop was not answered");
            return;
        }
        const mpv_event* event = m_library->wait_event(m_mpv, left.count());
        if (event->event_id != MPV_EVENT_NONE) {
            HandleEvent(*event);
        }
    }
}

void CMpvPlayer::HandleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        m_mpvHasFile = true;
        if (m_awaitingPicture == Awaiting::StartOfFile) {
            m_awaitingPicture = Awaiting::FirstPicture;
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // The file that a play call replaced may still have told of its own first picture.
        if (m_awaitingPicture == Awaiting::FirstPicture) {
            m_awaitingPicture = Awaiting::Nothing;
            LogPlaybackStarted();
        }
        break;
    case MPV_EVENT_END_FILE: {
        m_mpvHasFile = false;
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        std::string line = std::string("mpv end-file reason=") + EndReasonName(end->reason);
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            line += std::string(" error=") + m_library->error_string(end->error);
        }
        Log(line);
        // A file that ended by itself leaves the screen to the host window again; a stopped
        // or replaced one is dealt with by whoever stopped or replaced it.
        if (end->reason == MPV_END_FILE_REASON_EOF || end->reason == MPV_END_FILE_REASON_ERROR) {
            HideVideo();
        }
        break;
    }
    default:
        // Video reconfiguration, seeks and the like say nothing the host acts on.
        break;
    }
}

void CMpvPlayer::LogPlaybackStarted() {
    const std::string path = StringProperty(*m_library, m_mpv, "path").value_or("");
    const std::optional<double> position = DoubleProperty(*m_library, m_mpv, "time-pos");
    if (m_opened == Source::Dvd) {
        const int title = TitleOfDvdPath(path);
        int chapter = 0;
        if (m_dvd && position) {
            chapter = m_dvd->ChapterAt(title, *position);
        } else if (const std::optional<double> index =
                       DoubleProperty(*m_library, m_mpv, "chapter")) {
            chapter = static_cast<int>(*index) + 1;
        }
        Log("mpv playing dvd title=" + std::to_string(title) +
            " chapter=" + std::to_string(chapter));
    } else {
        Log("mpv playing file=" + path);
    }
    if (m_rangeAsked) {
        const std::string end = StringProperty(*m_library, m_mpv, "end").value_or("none");
        char* parsedEnd = nullptr;
        const double endSeconds = std::strtod(end.c_str(), &parsedEnd);
        Log("mpv range start=" + (position ? SecondsText(*position) : std::string("none")) +
            " end=" + (parsedEnd != end.c_str() ? SecondsText(endSeconds) : end));
    }
}

void CMpvPlayer::DrainEvents() {
    for (;;) {
        const mpv_event* event = m_library->wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE) {
            return;
        }
        HandleEvent(*event);
    }
}

// Called on one of mpv's threads: it only asks the main loop to read the events.
void CMpvPlayer::OnMpvWakeup(void* self) {
    auto* player = static_cast<CMpvPlayer*>(self);
    if (!player->m_drainPending.exchange(true)) {
        g_idle_add(&CMpvPlayer::OnDrainEvents, self);
    }
}

int CMpvPlayer::OnDrainEvents(void* self) {
    auto* player = static_cast<CMpvPlayer*>(self);
    player->m_drainPending = false;
    player->DrainEvents();
    return G_SOURCE_REMOVE;
}

void CMpvPlayer::Log(const std::string& line) const {
    if (m_options.log) {
        m_options.log(line);
    }
}
