// The set object and its entry accessors.
#include "set/CSet.h"

#include "set/SetFileKey.h"

#include <cstdlib>
#include <string>

IMPLEMENT_DYNCREATE(CSet, CCmdTarget)

BEGIN_MESSAGE_MAP(CSet, CCmdTarget)
END_MESSAGE_MAP()

CSet::CSet() : m_nService(0), m_nEntries(-1), m_pReleaseBlock(nullptr), m_nCollections(0) {}

CSet::~CSet() {
    // The block is released with std::free, so whatever is stored here must come from malloc or
    // its relatives, not from new.
    if (m_pReleaseBlock != nullptr) {
        std::free(m_pReleaseBlock);
    }
}

// The number is appended in plain decimal without padding: "logo_" and 3 look up "logo_3".
std::string CSet::GetNumberedEntry(const char* prefix, int n) {
    return GetEntryFromFile(prefix + std::to_string(n));
}

int CSet::GetNumberedInt(const char* prefix, int n, DWORD defaultValue) {
    const std::string key = prefix + std::to_string(n);
    // The unsigned result is cast to int, so a default of 0xFFFFFFFF comes back as -1.
    return static_cast<int>(GetInt("VIDEO", key.c_str(), defaultValue, m_strSetFile.c_str()));
}

std::string CSet::GetBackground(int n) {
    return GetNumberedEntry("video_file_", n);
}

int CSet::GetNumberEntrees() {
    // Minus one means not read yet, so a count of 0 is kept too and the file is not asked again
    // while the member holds it.
    if (m_nEntries == -1) {
        m_nEntries = static_cast<int>(GetInt("VIDEO", "n", 0, m_strSetFile.c_str()));
    }
    return m_nEntries;
}

std::string CSet::GetSectionName(int n) {
    // Both -1 and 0 give the section name "0".
    return n == -1 ? "0" : std::to_string(n);
}

int CSet::IsService(DWORD number) {
    return number == m_nService ? 1 : 0;
}

std::string CSet::GetVolumeNameFromFile() {
    return GetEntryFromFile("label");
}

std::string CSet::GetChannelName() {
    return GetEntryFromFile("name");
}

std::string CSet::GetButtonState(int state, int n) {
    switch (state) {
    case 0:
        return GetNumberedEntry("button_down_state_", n);
    case 1:
        return GetNumberedEntry("button_roll_state_", n);
    case 2:
        return GetNumberedEntry("button_up_state_", n);
    case 3:
        return GetNumberedEntry("button_", n);
    default:
        // An unknown state leaves the prefix empty, so the key is the bare number, such as "7".
        return GetNumberedEntry("", n);
    }
}

std::string CSet::GetDVDUrl(int n) {
    return GetNumberedEntry("dvd_url_", n);
}

std::string CSet::GetVideoPath(int n) {
    return GetNumberedEntry("video_path_", n);
}

std::string CSet::GetSiteUrl(int n) {
    return GetNumberedEntry("site_url_", n);
}

std::string CSet::GetLogo(int n) {
    return GetNumberedEntry("logo_", n);
}

std::string CSet::GetName(int n) {
    return GetNumberedEntry("name_", n);
}

std::string CSet::GetVolume(int n) {
    return GetNumberedEntry("label_", n);
}

std::string CSet::GetMovieThumb(int a, int b) {
    // The second argument comes first in the key: a = 2 and b = 5 look up "movie_thumb_5_2".
    return GetEntryFromFile("movie_thumb_" + std::to_string(b) + "_" + std::to_string(a));
}

void CSet::GetSizes(CRect& rect, int n) {
    rect.left = GetNumberedInt("scale_left_", n, 0);
    rect.top = GetNumberedInt("scale_top_", n, 0);
    rect.right = GetNumberedInt("scale_right_", n, 0);
    rect.bottom = GetNumberedInt("scale_bottom_", n, 0);
}

void CSet::GetMovieParam(int n, LONG& from, LONG& to) {
    // This default reaches from and to as -1, which lets a caller tell an absent bound from a
    // given 0.
    const DWORD notGiven = static_cast<DWORD>(-1);
    from = GetNumberedInt("from_", n, notGiven);
    to = GetNumberedInt("to_", n, notGiven);
}
