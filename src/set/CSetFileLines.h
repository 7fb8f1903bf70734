// The lines of a set file in memory, cut as the readers cut them: a line ends at the line feed
// scrambled with the key of its own position, after 260 characters, or at the end of the file.
//
// Where a line ends depends on where it begins, so the lines are found by a walk from the first
// byte, one line after the other. One such walk keeps the processor waiting on each line's end
// before it can look for the next, so a stretch of the file is walked in up to four parts at
// once, every part after the first from a place that looks like the start of a line. A part's
// lines are taken when the walk before it ends exactly where the part begins; otherwise that
// walk goes on through the part by itself. A poor guess costs time, never a wrong line.
#pragma once

#include "set/CSetFileImage.h"
#include "set/CSetFileKey.h"
#include "set/SetFileLine.h"

#include <cstddef>
#include <string>
#include <vector>

class CSetFileLines {
public:
    // How many parts a stretch may be walked in.
    static constexpr int kMaxParts = 4;

    // The image (and the key) must outlive the lines. With a key, only the lines it heads are
    // handed out: the others are passed over as they are found. `parts` (1 to kMaxParts) fixes
    // how many parts each stretch is walked in, so that tests can try every number; 0 lets the
    // size decide.
    explicit CSetFileLines(const CSetFileImage& image, const CSetFileKey* key = nullptr,
                           int parts = 0);

    // A line's characters unscrambled, every one as it stands (a NUL too).
    static std::string Text(const CSetFileImage& image, const SetFileLine& line);

    // The next line in the order of the file; false after the last.
    bool Next(SetFileLine& line) {
        if (m_next == m_found.size() && !FindMore()) {
            return false;
        }
        line = m_found[m_next++];
        return true;
    }

private:
    // What every step of a walk reads, taken out of the object so that it stays in registers.
    struct Reading {
        const unsigned char* bytes;
        std::size_t size;
        const CSetFileKey* key;
    };

    // One part's walk: from its start to the first line that begins at its stop or later.
    struct Walk {
        // The lines found go after those `found` already holds.
        void Begin(std::size_t from, std::size_t to, std::vector<SetFileLine>& found,
                   bool keepsAll);
        // Cuts the next line; false once the part is done.
        bool Step(const Reading& reading);
        static SetFileLine* Grow(std::vector<SetFileLine>& found);
        void Finish();

        std::size_t start;
        std::size_t position; // where its next line begins
        std::size_t stop;
        std::vector<SetFileLine>* found;
        SetFileLine* next; // where its next line goes in `found`
        SetFileLine* last; // the end of the room in `found`
    };

    bool FindMore();
    std::size_t WalkStretch(std::size_t from, std::size_t to);
    int PartsFor(std::size_t bytes) const;
    std::size_t LikelyLineStart(std::size_t from, std::size_t limit) const;
    bool ReadsAsText(std::size_t start, std::size_t& next) const;

    const CSetFileKey* m_key;
    const unsigned char* m_bytes;
    std::size_t m_size;
    int m_parts;
    std::size_t m_position = 0; // where the lines not found yet begin
    std::vector<SetFileLine> m_found;
    std::size_t m_next = 0;
    std::vector<SetFileLine> m_partLines[kMaxParts];
};
