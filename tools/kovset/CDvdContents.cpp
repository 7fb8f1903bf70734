/*
 * Opens a DVD-Video folder through libdvdread and copies the chapter count of each title into a
 * vector, so no library handle outlives Read. ChapterCount then answers from that vector alone.
 */
#include "CDvdContents.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <cstdarg>
#include <memory>

namespace {

// libdvdread would otherwise write its complaints about a broken folder to the terminal.
void IgnoreLog(void*, dvd_logger_level_t, const char*, va_list) {}

struct DvdCloser {
    void operator()(dvd_reader_t* dvd) const { DVDClose(dvd); }
};

struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};

} // namespace

bool CDvdContents::Read(const std::string& root, std::string& error) {
    // Cleared first, so a failed read leaves no titles of an earlier disc.
    m_chapters.clear();
    const dvd_logger_cb logger{&IgnoreLog};
    const std::unique_ptr<dvd_reader_t, DvdCloser> dvd(DVDOpen2(nullptr, &logger, root.c_str()));
    if (!dvd) {
        error = "no DVD-Video folder";
        return false;
    }
    // Number 0 asks for the manager file, VIDEO_TS.IFO. Being declared after the reader, the
    // handle is closed before it.
    const std::unique_ptr<ifo_handle_t, IfoCloser> manager(ifoOpen(dvd.get(), 0));
    if (!manager || manager->tt_srpt == nullptr) {
        error = "VIDEO_TS.IFO cannot be read";
        return false;
    }
    const tt_srpt_t* titles = manager->tt_srpt;
    for (int i = 0; i < titles->nr_of_srpts; ++i) {
        m_chapters.push_back(titles->title[i].nr_of_ptts);
    }
    return true;
}

std::optional<int> CDvdContents::ChapterCount(int title) const {
    if (title < 1 || title > TitleCount()) {
        return std::nullopt;
    }
    return m_chapters[static_cast<std::size_t>(title - 1)];
}
