// The lines of a set file in memory, cut as the readers cut them: a line ends at the line feed
// scrambled with the key of its own position, after 260 characters, or at the end of the file.
//
// Where a line ends depends on where it begins, so the lines are found by a walk from the first
// byte, one line after the other. One such walk keeps the processor waiting on each line's end
// before it can look for the next, so the bytes are walked in up to four parts at once: every
// part after the first from a place that looks like the start of a line. Two walks that meet go
// on alike, so a part's lines are taken from where the walk before it meets them; until then
// that walk goes on by itself. A poor guess costs time, never a wrong line.
#pragma once

#include "set/CSetFileImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSetFileLines {
public:
    struct Line {
        std::uint32_t offset; // of its first character in the image
        std::uint32_t length; // its characters, without the line feed that ends it
    };

    // How many parts the walk may have.
    static constexpr int kMaxParts = 4;

    // The image must outlive the lines. `parts` (1 to kMaxParts) fixes how many parts each stretch
    // of the file is walked in, so that tests can try every number; 0 lets the size decide.
    explicit CSetFileLines(const CSetFileImage& image, int parts = 0);

    // A line's characters unscrambled, every one as it stands (a NUL too).
    static std::string Text(const CSetFileImage& image, const Line& line);

    // The next line in the order of the file; false after the last.
    bool Next(Line& line) {
        if (m_next == m_found.size() && !FindMore()) {
            return false;
        }
        line = m_found[m_next++];
        return true;
    }

private:
    struct Walk {
        std::size_t position; // where its next line begins
        std::size_t stop;     // it ends with the first line that begins here or later
        std::vector<Line>* lines;
    };

    bool FindMore();
    std::size_t WalkStretch(std::size_t from, std::size_t to);
    int PartsFor(std::size_t bytes) const;
    std::size_t JoinWalk(std::size_t at, const Walk& walk);
    std::size_t LikelyLineStart(std::size_t from, std::size_t limit) const;
    bool ReadsAsText(std::size_t start, std::size_t& next) const;
    std::size_t CutLine(std::size_t start, std::vector<Line>& lines) const;

    const unsigned char* m_bytes;
    std::size_t m_size;
    int m_parts;
    std::size_t m_position = 0; // where the lines not found yet begin
    std::vector<Line> m_found;
    std::size_t m_next = 0;
    std::vector<Line> m_partLines[kMaxParts];
};
