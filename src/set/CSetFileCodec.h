// Turns a plain key=value text into a set file and back: what authors' tools and tests use to
// write the files the readers take.
#pragma once

#include <string>
#include <vector>

class CSetFileCodec {
public:
    struct Encoded {
        bool ok = false;
        std::string bytes;                 // the set file, when ok
        std::string error;                 // why not, with the line number
        std::vector<std::string> warnings; // what was changed on the way
    };

    // Scrambles every line and its line feed. Carriage returns are removed (the readers would
    // keep them at the end of each value) with a warning. A line the readers cannot read back
    // is refused: one over 260 characters, or one of exactly 260 followed by a line feed (the
    // readers end such a line at its limit and would take the line feed for the next line).
    static Encoded Encode(const std::string& plain);

    // The exact inverse of scrambling: every line, whatever its length, with its line feed.
    static std::string Decode(const std::string& bytes);

    // Scrambles one line as it stands, with a trailing line feed when asked; no checks.
    static std::string ScrambleLine(const std::string& line, bool withLineFeed);
};
