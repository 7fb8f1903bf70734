#include "CDvdTitles.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace {

// libdvdread would otherwise write its notices to the terminal. Some come framed in a box of
// asterisks over several lines: each line's text is passed on without the frame.
void PassOnLog(void* receiver, dvd_logger_level_t level, const char* format, va_list args) {
    const auto* log = static_cast<const CDvdTitles::LogLine*>(receiver);
    if (log == nullptr || !*log || level == DVD_LOGGER_LEVEL_DEBUG) {
        return;
    }
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of("* \t\r");
        if (first == std::string::npos) {
            continue;
        }
        const std::size_t last = line.find_last_not_of("* \t\r");
        (*log)(line.substr(first, last - first + 1));
    }
}

struct DvdCloser {
    void operator()(dvd_reader_t* dvd) const { DVDClose(dvd); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using IfoPtr = std::unique_ptr<ifo_handle_t, IfoCloser>;

int FromBcd(uint8_t bcd) {
    return (bcd >> 4) * 10 + (bcd & 0x0F);
}

// A playback time of the disc's tables: hours, minutes, seconds in BCD, then the frames in BCD
// with the frame rate in the top two bits (1: 25 per second, 3: 30000/1001).
double Seconds(const dvd_time_t& time) {
    const double rate = (time.frame_u >> 6) == 3 ? 30000.0 / 1001.0 : 25.0;
    return FromBcd(time.hour) * 3600.0 + FromBcd(time.minute) * 60.0 + FromBcd(time.second) +
           FromBcd(time.frame_u & 0x3F) / rate;
}

// Cells of an angle block other than its first play in place of the first, not after it.
bool IsOtherAngleCell(const cell_playback_t& cell) {
    return cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL;
}

// Seconds from the start of a program chain to the start of its cell `cellNumber` (from 1).
double TimeBeforeCell(const pgc_t& pgc, int cellNumber) {
    double seconds = 0;
    for (int i = 0; i + 1 < cellNumber && i < pgc.nr_of_cells; ++i) {
        if (!IsOtherAngleCell(pgc.cell_playback[i])) {
            seconds += Seconds(pgc.cell_playback[i].playback_time);
        }
    }
    return seconds;
}

void AddCells(const pgc_t& pgc, std::vector<std::pair<uint32_t, uint32_t>>& sectors) {
    for (int i = 0; i < pgc.nr_of_cells; ++i) {
        const cell_playback_t& cell = pgc.cell_playback[i];
        if (!IsOtherAngleCell(cell) && cell.first_sector <= cell.last_sector) {
            sectors.emplace_back(cell.first_sector, cell.last_sector);
        }
    }
}

} // namespace

bool CDvdTitles::Read(const std::string& device, std::string& error, const LogLine& log) {
    m_titles.clear();
    const dvd_logger_cb logger{&PassOnLog};
    const std::unique_ptr<dvd_reader_t, DvdCloser> dvd(
        DVDOpen2(const_cast<LogLine*>(&log), &logger, device.c_str()));
    if (!dvd) {
        error = "no DVD-Video disc";
        return false;
    }
    const IfoPtr manager(ifoOpen(dvd.get(), 0));
    if (!manager || manager->tt_srpt == nullptr) {
        error = "VIDEO_TS.IFO cannot be read";
        return false;
    }
    std::map<int, IfoPtr> titleSets;
    const tt_srpt_t& titles = *manager->tt_srpt;
    for (int i = 0; i < titles.nr_of_srpts; ++i) {
        const title_info_t& info = titles.title[i];
        IfoPtr& set = titleSets[info.title_set_nr];
        if (!set) {
            set.reset(ifoOpen(dvd.get(), info.title_set_nr));
        }
        Title title;
        title.cells.titleSet = info.title_set_nr;
        if (set && set->vts_ptt_srpt != nullptr && set->vts_pgcit != nullptr && info.vts_ttn >= 1 &&
            info.vts_ttn <= set->vts_ptt_srpt->nr_of_srpts) {
            const ttu_t& parts = set->vts_ptt_srpt->title[info.vts_ttn - 1];
            // A title may run through several program chains: each one's chapters are offset
            // by the length of the chains before it.
            double offset = 0;
            int chain = 0;
            for (int p = 0; p < parts.nr_of_ptts; ++p) {
                const int pgcn = parts.ptt[p].pgcn;
                if (pgcn < 1 || pgcn > set->vts_pgcit->nr_of_pgci_srp) {
                    continue;
                }
                const pgc_t& pgc = *set->vts_pgcit->pgci_srp[pgcn - 1].pgc;
                if (chain != pgcn) {
                    offset = title.length;
                    title.length += Seconds(pgc.playback_time);
                    chain = pgcn;
                    AddCells(pgc, title.cells.sectors);
                }
                const int pgn = parts.ptt[p].pgn;
                const int cell =
                    pgn >= 1 && pgn <= pgc.nr_of_programs ? pgc.program_map[pgn - 1] : 1;
                title.chapterStarts.push_back(offset + TimeBeforeCell(pgc, cell));
            }
        }
        m_titles.push_back(std::move(title));
    }
    return true;
}

const CDvdTitles::Title* CDvdTitles::Find(int title) const {
    if (title < 1 || title > TitleCount()) {
        return nullptr;
    }
    return &m_titles[static_cast<size_t>(title - 1)];
}

std::optional<double> CDvdTitles::TitleLength(int title) const {
    const Title* found = Find(title);
    return found != nullptr ? std::optional<double>(found->length) : std::nullopt;
}

std::optional<double> CDvdTitles::ChapterStart(int title, int chapter) const {
    const Title* found = Find(title);
    if (found == nullptr || chapter < 1 ||
        chapter > static_cast<int>(found->chapterStarts.size())) {
        return std::nullopt;
    }
    return found->chapterStarts[static_cast<size_t>(chapter - 1)];
}

int CDvdTitles::ChapterAt(int title, double seconds) const {
    const Title* found = Find(title);
    if (found == nullptr) {
        return 0;
    }
    // A seek lands on the picture that starts a chapter or a little before it.
    constexpr double kSlack = 0.1;
    int chapter = 1;
    for (size_t i = 1; i < found->chapterStarts.size(); ++i) {
        if (seconds + kSlack >= found->chapterStarts[i]) {
            chapter = static_cast<int>(i) + 1;
        }
    }
    return chapter;
}

std::optional<CDvdTitles::Cells> CDvdTitles::TitleCells(int title) const {
    const Title* found = Find(title);
    if (found == nullptr || found->cells.sectors.empty()) {
        return std::nullopt;
    }
    return found->cells;
}
