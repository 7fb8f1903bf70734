/*
 * Walks from the start pages through their local links, breadth first, and gathers a finding for
 * each link that would fail. Start pages and links alike end in FollowPage, which queues a page
 * not met before; Run empties that queue, and CheckPage passes each link to the placeholder check
 * and then to the check for pseudo or ordinary addresses. Pseudo addresses split further into
 * pages behind a path macro, play links and print links. Start pages have to be added before Run,
 * and the disc is read only when a play link first needs it.
 */
#include "CPageCheck.h"
#include "kov/HexDigit.h"

#include "CPageLinks.h"
#include "CWholeFile.h"
#include "kov/HexDigit.h"
#include "kov/kovplatform.h"
#include "set/CDiscProbe.h"
#include "set/CPathMacros.h"
#include "winbase.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// The words of the protocol, spelt as the pane looks for them.
constexpr char kPseudoPrefix[] = "http://kov_";
constexpr char kInetChannelMarker[] = "?kov_inet_channel";
constexpr char kSelectChannelMarker[] = "?kov_select_channel";
constexpr char kInstalledPath[] = "http://kov_installed_path";
constexpr char kCdPath[] = "http://kov_cd_path";
constexpr char kDvdFile[] = "dvdvideo";
// Kept in lower case, because CheckPlayParameters lowers a key before it looks here.
constexpr const char* kPlayKeys[] = {"type", "f", "title", "chapter", "from", "to"};
// The play keys whose values must be whole numbers; "f" is the one left out.
constexpr const char* kPlayNumbers[] = {"type", "title", "chapter", "from", "to"};
// Compared whole and with case, separator included: "?USERID=%s" or "&userid=%s" counts as
// unknown.
constexpr const char* kPlaceholders[] = {"&DISCID=%s", "&USERID=%s", "&OEM=%s"};

std::string Lower(std::string text) {
    for (char& c : text) {
        // tolower is undefined for negative values, which a plain char above 127 can be; hence the
        // cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// As the pane treats the parameter of a page link: the first "%20" a blank, one final "/" off.
std::string AsPaneParameter(std::string text) {
    // Only the first is replaced: "/a%20b%20c.htm/" becomes "/a b%20c.htm".
    if (const std::size_t at = text.find("%20"); at != std::string::npos) {
        text.replace(at, 3, " ");
    }
    if (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// What atoi would read all of: blanks, an optional sign, at least one digit, nothing more.
bool IsWholeNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    // The first test refuses "" and a lone "+", the second anything left over, as in "12a" or "12
    // ".
    return i > digits && i == text.size();
}

// "%41" and the like decoded, as the web control does before it opens a file address.
std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie within the text, so a "%" or "%4" at the end is copied as it
        // stands. "%41" gives 16 * 4 + 1 = 65, an "A".
        if (text[i] == '%' && i + 2 < text.size() && kov::HexDigitValue(text[i + 1]) >= 0 &&
            kov::HexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(16 * kov::HexDigitValue(text[i + 1]) +
                                            kov::HexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// An address with a scheme ("http:", "mailto:", "javascript:"...), or one within the page.
bool IsOutsideAddress(const std::string& link) {
    if (link.empty() || link[0] == '#' || link.starts_with("//")) {
        return true;
    }
    const std::size_t colon = link.find(':');
    if (colon == std::string::npos || colon < 2) { // "c:\x" is a drive, not a scheme
        return false;
    }
    // Every character before the colon must be one a scheme may have. In "a/b:c" the slash fails,
    // so that link stays a local one.
    return std::all_of(link.begin(), link.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
    });
}

bool IsPageName(const std::string& unixPath) {
    const std::string extension = Lower(fs::path(unixPath).extension().string());
    return extension == ".htm" || extension == ".html";
}

// The Unix file a DOS path names, looked up without regard to case; nothing when it is not
// there.
std::optional<std::string> ExistingFile(const std::string& dosPath) {
    // A path with a drive is translated directly; any other name goes through the DOS file name
    // lookup.
    const std::optional<std::string> unixPath = dosPath.size() > 1 && dosPath[1] == ':'
                                                    ? kov::DosToUnixPath(dosPath)
                                                    : kov::ResolveDosFileName(dosPath);
    // With the error code, a failing lookup counts as not there instead of throwing. A folder is
    // refused as well.
    std::error_code ec;
    if (!unixPath || !fs::is_regular_file(*unixPath, ec)) {
        return std::nullopt;
    }
    return unixPath;
}

std::string FolderOf(const std::string& dosPath) {
    const std::size_t slash = dosPath.find_last_of("\\/");
    // The slash is kept so that a relative name can be appended: "d:\web\a.htm" gives "d:\web\". A
    // name without a slash gives an empty folder.
    return slash == std::string::npos ? std::string() : dosPath.substr(0, slash + 1);
}

} // namespace

CPageCheck::CPageCheck(const std::string& installPath, const std::string& cdPath)
    : m_installPath(installPath), m_cdPath(cdPath) {
    m_pane.SetInstallPath(installPath);
    m_pane.SetCDPath(cdPath);
}

void CPageCheck::AddStartPage(const std::string& origin, const std::string& key,
                              const std::string& dosPath) {
    const Page from{origin, ""};
    FollowPage(from, 0, key + "=" + dosPath, ExistingFile(dosPath), dosPath);
}

std::vector<CPageCheck::Finding> CPageCheck::Run() {
    while (!m_queue.empty()) {
        // Copied, not referenced: the element is gone after pop_front, while CheckPage still uses
        // the page and appends to the same queue.
        const Page page = m_queue.front();
        m_queue.pop_front();
        CheckPage(page);
    }
    return m_findings;
}

void CPageCheck::FollowPage(const Page& from, int line, const std::string& link,
                            const std::optional<std::string>& unixPath,
                            const std::string& dosPath) {
    if (!unixPath) {
        Report(from, line, link, dosPath + " does not exist");
        return;
    }
    std::error_code ec;
    // The canonical form settles symbolic links and "..", so one page reached under two spellings
    // is read once.
    const std::string key = fs::weakly_canonical(*unixPath, ec).string();
    // Other files, such as pictures, only need to exist. A page is marked when it is queued, not
    // when it is read, so pages that link to each other do not keep Run going for ever.
    if (IsPageName(*unixPath) && m_seen.insert(key).second) {
        m_queue.push_back({*unixPath, dosPath});
    }
}

void CPageCheck::Report(const Page& page, int line, const std::string& link,
                        const std::string& message) {
    m_findings.push_back({page.unixPath, line, link, message});
}

void CPageCheck::CheckPage(const Page& page) {
    std::string error;
    const std::optional<std::string> text = CWholeFile::Read(page.unixPath, error);
    if (!text) {
        // An unreadable page yields one finding and the run goes on with the next.
        Report(page, 0, page.dosPath, "cannot be read: " + error);
        return;
    }
    for (const CPageLinks::Link& link : CPageLinks::Find(*text)) {
        CheckLink(page, link.line, link.address);
    }
}

void CPageCheck::CheckLink(const Page& page, int line, const std::string& link) {
    // Runs for ordinary addresses too, before the link is sorted, so one link can give findings
    // from both checks.
    CheckPlaceholders(page, line, link);
    if (StartsWithNoCase(link, kPseudoPrefix)) {
        CheckPseudoAddress(page, line, link);
    } else {
        CheckOrdinaryAddress(page, line, link);
    }
}

void CPageCheck::CheckPlaceholders(const Page& page, int line, const std::string& link) {
    // Counts within this link only; the same placeholder in another link starts afresh.
    std::map<std::string, int> seen;
    for (std::size_t at = link.find("%s"); at != std::string::npos; at = link.find("%s", at + 2)) {
        // Goes back from "%s" to the nearest separator: in "a.htm?x=1&USERID=%s" that is the "&",
        // giving "&USERID=%s". Without a separator the placeholder starts at the beginning of the
        // link.
        const std::size_t start = link.find_last_of("&?;", at);
        const std::string placeholder =
            link.substr(start == std::string::npos ? 0 : start,
                        at + 2 - (start == std::string::npos ? 0 : start));
        const bool known = std::find(std::begin(kPlaceholders), std::end(kPlaceholders),
                                     placeholder) != std::end(kPlaceholders);
        if (!known) {
            Report(page, line, link,
                   "placeholder \"" + placeholder +
                       "\" is none the channel fills (&DISCID=%s, &USERID=%s, &OEM=%s)");
        } else if (++seen[placeholder] > 1) {
            Report(page, line, link,
                   "placeholder \"" + placeholder + "\" again: the channel fills only the first");
        } else if (placeholder != "&USERID=%s" && DiscIdentifier().empty()) {
            // Only &USERID=%s passes without a disc identifier; the other two count as empty when
            // the disc gives none.
            Report(page, line, link,
                   "placeholder \"" + placeholder + "\" stays empty: the disc in " + m_cdPath +
                       " has no disc.id");
        }
    }
}

// A CD path of the form "d:" is asked through the disc probe. Any other path is taken as a folder
// whose disc.id is read as a profile file. The answer is not kept, so each placeholder that needs
// it reads again.
std::string CPageCheck::DiscIdentifier() {
    std::string id;
    if (m_cdPath.size() == 2 && m_cdPath[1] == ':') {
        CDiscProbe().ReadDiscID(m_cdPath, id);
        return id;
    }
    char buffer[256] = "";
    // The default is "", so a missing file or key comes back as an empty identifier.
    GetPrivateProfileStringA("Marrowdeck", "id", "", buffer, sizeof buffer,
                             (m_cdPath + "\\disc.id").c_str());
    return buffer;
}

void CPageCheck::CheckPseudoAddress(const Page& page, int line, const std::string& link) {
    if (const std::size_t at = link.find(kInetChannelMarker); at != std::string::npos) {
        // Handed to the host; only a local page named through a macro can be checked here.
        const std::string address = AsPaneParameter(link.substr(0, at));
        if (const std::size_t path = address.find(kInstalledPath); path != std::string::npos) {
            // sizeof counts the terminating zero, hence the - 1 to land just behind the macro's
            // address. AsPaneParameter has already run on the whole address and runs again on this
            // rest, so up to two "%20" can turn into blanks here.
            CheckMacroPage(page, line, link,
                           "{i}" +
                               AsPaneParameter(address.substr(path + sizeof kInstalledPath - 1)));
        } else if (const std::size_t cd = address.find(kCdPath); cd != std::string::npos) {
            CheckMacroPage(page, line, link,
                           "{cd}" + AsPaneParameter(address.substr(cd + sizeof kCdPath - 1)));
        }
        // Leaves even when no macro was found; otherwise a web address meant for the host would be
        // reported as no command.
        return;
    }
    if (const std::size_t at = link.find(kInstalledPath); at != std::string::npos) {
        CheckMacroPage(page, line, link,
                       "{i}" + AsPaneParameter(link.substr(at + sizeof kInstalledPath - 1)));
    } else if (const std::size_t cd = link.find(kCdPath); cd != std::string::npos) {
        CheckMacroPage(page, line, link,
                       "{cd}" + AsPaneParameter(link.substr(cd + sizeof kCdPath - 1)));
    } else if (Contains(link, "playvideo")) {
        CheckPlayLink(page, line, link);
    } else if (Contains(link, "print")) {
        CheckPrintLink(page, line, link);
    } else {
        Report(page, line, link,
               "no command of the channel: the page's control tries to open it and fails");
    }
}

void CPageCheck::CheckMacroPage(const Page& page, int line, const std::string& link,
                                const std::string& parameter) {
    // Once the macro is expanded, the page is followed like any other, so what it links to is
    // checked as well.
    const std::string dosPath = CPathMacros::Expand(parameter, m_installPath, m_cdPath);
    FollowPage(page, line, link, ExistingFile(dosPath), dosPath);
}

void CPageCheck::CheckOrdinaryAddress(const Page& page, int line, const std::string& link) {
    const std::size_t select = link.find(kSelectChannelMarker);
    const std::size_t inet = link.find(kInetChannelMarker);
    // A marker counts only with an address in front of it. A link that starts with one falls
    // through, but its path is then empty and it is dropped below without a finding.
    if ((select != std::string::npos && select > 0) || (inet != std::string::npos && inet > 0) ||
        IsOutsideAddress(link)) {
        return; // the host's, or the web's
    }
    // "next.htm?x=1#top" leaves "next.htm"; a link that is only a query stays on the page and has
    // no file to look for.
    std::string path = link.substr(0, link.find_first_of("?#"));
    if (path.empty()) {
        return;
    }
    // Decoded after the cut, so that "%23" or "%3F" becomes part of the file name and does not end
    // it.
    path = PercentDecoded(path);
    std::string dosPath;
    if (path.size() > 1 && path[1] == ':') {
        dosPath = path;
    } else if (path[0] == '/' || path[0] == '\\') {
        dosPath = page.dosPath.substr(0, 2) + path; // the root of the page's drive
    } else {
        // Page "d:\web\a.htm" with link "b/c.htm" gives "d:\web\b/c.htm".
        dosPath = FolderOf(page.dosPath) + path;
    }
    FollowPage(page, line, link, ExistingFile(dosPath), dosPath);
}

void CPageCheck::CheckPlayLink(const Page& page, int line, const std::string& link) {
    std::string address = link;
    // One final "/" comes off, as in CheckPlayParameters, so both look at the same values;
    // "chapter=3/" would otherwise not pass as a number.
    if (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    // Done before f= is looked for, so wrong parameters are reported even in a link that names no
    // file.
    const bool numbersRead = CheckPlayParameters(page, line, link);
    std::string file;
    if (!m_pane.GetUrlParameter(address, "f", file)) {
        Report(page, line, link,
               "no f=: the channel plays again whatever file the last play link named");
        return;
    }
    if (file == kDvdFile && numbersRead) {
        // CheckDiscPlace takes -1 as not given, so both start there in case the link lacks the
        // key.
        std::int32_t title = -1;
        std::int32_t chapter = -1;
        m_pane.GetUrlNumber(address, "title", title);
        m_pane.GetUrlNumber(address, "chapter", chapter);
        CheckDiscPlace(page, line, link, title, chapter);
    } else if (file != kDvdFile) {
        CheckMediaFile(page, line, link, file);
    }
}

bool CPageCheck::CheckPlayParameters(const Page& page, int line, const std::string& link) {
    std::string address = link;
    if (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    const std::size_t query = address.find('?');
    // Without a "?" the start is the end of the address, and the loop finds no pieces.
    std::size_t start = query == std::string::npos ? address.size() : query + 1;
    while (start < address.size()) {
        // Pieces end at ";" or "?", and min turns a search without result into the end of the
        // address. "?type=1;title=2" gives "type=1" and "title=2"; doubled or final separators
        // give empty pieces, which are skipped.
        const std::size_t end = std::min(address.find_first_of(";?", start), address.size());
        const std::string piece = address.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) {
            continue;
        }
        const std::string key = Lower(piece.substr(0, piece.find('=')));
        // A piece without "=" is reported even if its word is a known key.
        if (piece.find('=') == std::string::npos ||
            std::find(std::begin(kPlayKeys), std::end(kPlayKeys), key) == std::end(kPlayKeys)) {
            Report(page, line, link,
                   "parameter \"" + piece +
                       "\" is not one the channel reads (type, f, title, chapter, from, to)");
        }
    }
    bool numbersRead = true;
    for (const char* key : kPlayNumbers) {
        std::string text;
        std::int32_t value = 0;
        if (m_pane.GetUrlParameter(address, key, text) && !IsWholeNumber(text)) {
            // Read only for the message, which shows the number the channel's own reader makes of
            // the text.
            m_pane.GetUrlNumber(address, key, value);
            Report(page, line, link,
                   std::string(key) + "=" + text + " is not a number: the channel reads " +
                       std::to_string(value));
            numbersRead = false;
        }
    }
    return numbersRead;
}

const CDvdContents* CPageCheck::Disc(std::string& error) {
    if (!m_discRead) {
        // Set before the attempt, so a disc that cannot be read is tried once and later calls get
        // the stored error.
        m_discRead = true;
        // The backslash makes it the root; "d:" alone would mean the current folder of that drive.
        const std::optional<std::string> root = kov::DosToUnixPath(m_cdPath + "\\");
        CDvdContents disc;
        if (!root) {
            m_discError = m_cdPath + " is on no drive of the prefix";
        } else if (disc.Read(*root, m_discError)) {
            m_disc = disc;
        } else {
            m_discError = m_cdPath + " (" + *root + "): " + m_discError;
        }
    }
    error = m_discError;
    // Points into this object's own member, which is set at most once, so the caller must not free
    // it and may use it as long as the checker lives.
    return m_disc ? &*m_disc : nullptr;
}

void CPageCheck::CheckDiscPlace(const Page& page, int line, const std::string& link, int title,
                                int chapter) {
    if (title == -1 && chapter == -1) {
        return; // the disc from its start
    }
    if (title == -1) {
        Report(page, line, link, "chapter without title=");
        return;
    }
    std::string error;
    const CDvdContents* disc = Disc(error);
    if (disc == nullptr) {
        Report(page, line, link,
               "title " + std::to_string(title) + " cannot be looked up: " + error);
        return;
    }
    // Nothing comes back for title 0 or for one above the disc's count, and the finding then names
    // the valid range.
    const std::optional<int> chapters = disc->ChapterCount(title);
    if (!chapters) {
        Report(page, line, link,
               "title " + std::to_string(title) + ": the disc has titles 1 to " +
                   std::to_string(disc->TitleCount()));
    } else if (chapter != -1 && (chapter < 1 || chapter > *chapters)) {
        // For a title with 5 chapters, 1 to 5 pass and 0 or 6 end here; -1 means that no chapter
        // was asked for.
        Report(page, line, link,
               "chapter " + std::to_string(chapter) + ": title " + std::to_string(title) +
                   " has chapters 1 to " + std::to_string(*chapters));
    }
}

void CPageCheck::CheckMediaFile(const Page& page, int line, const std::string& link,
                                const std::string& file) {
    if (m_types.GetFileType(file) == FT_NONE) {
        Report(page, line, link, file + ": the channel knows no media type by this name");
    }
    // Tested apart from the type, so a missing file of an unknown type gives two findings.
    if (!ExistingFile(file)) {
        Report(page, line, link, file + " does not exist");
    }
}

void CPageCheck::CheckPrintLink(const Page& page, int line, const std::string& link) {
    std::string file;
    m_pane.GetUrlParameter(link, "f", file);
    // Testing the text instead of the returned flag also catches an f= with nothing behind it.
    if (file.empty()) {
        Report(page, line, link, "no f=: the channel prints nothing and the control fails");
    } else if (!ExistingFile(file)) {
        Report(page, line, link, file + " does not exist");
    }
}
