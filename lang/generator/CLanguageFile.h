// One language's texts as written by a translator: a UTF-8 text file of numbered strings, read
// into the Windows-1252 bytes that the language library's string table holds.
//
// The file's format (lang/README.md):
//   # a comment             blank lines and lines starting with # are skipped
//   1195 = "The channel "   a string number, "=", and the text between the first and the
//                           last double quote of the line
// The quotes keep the spaces at the ends of a text visible: messages are put together from
// several strings, and these spaces are the gaps between the pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CLanguageFile {
public:
    struct Entry {
        std::uint32_t id;
        std::string text; // Windows-1252
    };

    // Reads the file's contents; `name` is the file as the messages name it. The entries come
    // out in ascending order of their numbers. Every line that breaks a rule gives one error,
    // "name:line: what is wrong", and the entries are then not to be used.
    static CLanguageFile Parse(std::string_view contents, const std::string& name);

    const std::vector<Entry>& Entries() const { return m_entries; }
    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    void ParseLine(std::string_view line, int number, const std::string& name);
    void SortAndCheckNumbers(const std::string& name);

    std::vector<Entry> m_entries;
    std::vector<int> m_lines; // the line of each entry, for the messages about duplicates
    std::vector<std::string> m_errors;
};
