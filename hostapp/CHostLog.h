// The host's log: one line for every call across the component's interfaces, in both
// directions, and for what the host saw happen (pages loaded, discs, message boxes). The lines
// go to a file or standard output as they come, and stay in memory so that a script can wait
// for one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class CHostLog {
public:
    CHostLog() = default;
    ~CHostLog();
    CHostLog(const CHostLog&) = delete;
    CHostLog& operator=(const CHostLog&) = delete;

    // Writes the lines to a file, "-" for standard output, or nowhere for "". False (and a reason)
    // when the file cannot be made.
    bool Open(const std::string& target, std::string* error);

    // A line of the host's own, in the system code page (written as UTF-8).
    void Write(const std::string& line);
    // A line that says what the script did: written like the others, never matched by Find.
    void WriteScript(const std::string& line);

    // Whether a line of the host's own, from line number `from` on, contains the text.
    bool Contains(std::size_t from, const std::string& text) const;
    std::size_t LineCount() const { return m_lines.size(); }

    // Text for a log line: in double quotes, with double quotes and control characters escaped,
    // so that one value stays on one line (backslashes of DOS paths stay as they are).
    static std::string Quote(const std::string& text);

private:
    struct Line {
        std::string text;
        bool fromScript;
    };
    void Emit(const std::string& text, bool fromScript);

    std::vector<Line> m_lines;
    std::FILE* m_out = nullptr;
    bool m_ownsOut = false;
};
