// The titles of a DVD-Video disc, where their chapters begin and where their pictures lie on
// the disc, read with libdvdread from the disc's own tables.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDvdTitles {
public:
    // What libdvdread says while it reads a disc, one line each (its notices about the disc and
    // its encryption); without a receiver they are dropped.
    using LogLine = std::function<void(const std::string&)>;

    // Reads the disc at the Unix path `device` (a drive's device, a disc folder holding
    // VIDEO_TS, or an ISO image); false with `error` set when it holds no readable DVD-Video.
    bool Read(const std::string& device, std::string& error, const LogLine& log = {});

    int TitleCount() const { return static_cast<int>(m_titles.size()); }
    // Titles and chapters count from 1, as on the disc. Nothing for one the disc lacks.
    std::optional<double> TitleLength(int title) const;
    std::optional<double> ChapterStart(int title, int chapter) const;
    // The chapter (from 1) that a position of a title, in seconds, lies in; 0 for a title the
    // disc lacks.
    int ChapterAt(int title, double seconds) const;

    // The sectors of a title in its title set's video files, first and last of each cell, in
    // the order they play.
    struct Cells {
        int titleSet = 0;
        std::vector<std::pair<uint32_t, uint32_t>> sectors;
    };
    std::optional<Cells> TitleCells(int title) const;

private:
    struct Title {
        std::vector<double> chapterStarts; // seconds from the title's start, chapter 1 first
        double length = 0;
        Cells cells;
    };
    const Title* Find(int title) const;

    std::vector<Title> m_titles;
};
