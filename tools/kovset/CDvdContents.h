// The titles of a DVD-Video folder and how many chapters each has, read with libdvdread.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CDvdContents {
public:
    // Reads the disc whose root (the folder holding VIDEO_TS) is the Unix folder `root`; false
    // with `error` set when it holds no readable VIDEO_TS.IFO.
    bool Read(const std::string& root, std::string& error);

    int TitleCount() const { return static_cast<int>(m_chapters.size()); }
    // Chapters of a title counted from 1; nothing for a title the disc lacks.
    std::optional<int> ChapterCount(int title) const;

private:
    std::vector<int> m_chapters;
};
