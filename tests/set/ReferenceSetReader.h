// A straightforward reader of set files, one byte after the other exactly as the file format is
// written down, and the lookups done on its lines the plainest way: the reference the set
// readers are held against on random files (tests and the set-file fuzz target).
#pragma once

#include "set/CDecimalText.h"
#include "set/CPathMacros.h"
#include "set/SetFileKey.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// Every line: a byte is unscrambled with the key of its position in the line; a line feed ends
// the line and is dropped; 260 characters or the end of the file end it too. A line is read only
// while a byte is left.
inline std::vector<std::string> Lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::string line;
        while (line.size() < static_cast<std::size_t>(SET_FILE_LINE_LIMIT) && at < bytes.size()) {
            const auto c = static_cast<char>(static_cast<BYTE>(bytes[at++]) ^
                                             SetFileKeyAt(static_cast<int>(line.size())));
            if (c == '\n') {
                break;
            }
            line.push_back(c);
        }
        lines.push_back(line);
    }
    return lines;
}

// The text of a line ends at a NUL; a section line, a line without "=" and one that begins with
// "=" have no key.
inline bool Split(const std::string& line, std::string& key, std::string& value) {
    const std::string text = line.substr(0, line.find('\0'));
    const std::size_t equals = text.find('=');
    if (text.empty() || text[0] == '[' || equals == std::string::npos || equals == 0) {
        return false;
    }
    key = text.substr(0, equals);
    value = text.substr(equals + 1);
    return true;
}

// The value of the first line whose key is `key`, as it stands.
inline std::optional<std::string> Find(const std::vector<std::string>& lines,
                                       std::string_view key) {
    for (const std::string& line : lines) {
        std::string lineKey;
        std::string value;
        if (Split(line, lineKey, value) && lineKey == key) {
            return value;
        }
    }
    return std::nullopt;
}

struct Paths {
    std::string install;
    std::string cd;
    std::string Expand(const std::string& value) const {
        return CPathMacros::Expand(value, install, cd);
    }
};

struct Thumb {
    std::string name, label, html, ver, banner;
    bool operator==(const Thumb&) const = default;

    // Sets the field that the key names for entry i; true for its "ver_" line.
    bool Apply(int i, const std::string& key, const std::string& value) {
        const std::string n = std::to_string(i);
        std::string* fields[] = {&name, &label, &html, &ver, &banner};
        const char* prefixes[] = {"name_", "label_", "html_", "ver_", "banner_"};
        for (int f = 0; f < 5; ++f) {
            if (key == prefixes[f] + n) {
                *fields[f] = value;
                return f == 3;
            }
        }
        return false;
    }
};

inline bool NamesAField(int i, const std::string& key) {
    const std::string n = std::to_string(i);
    return key == "name_" + n || key == "label_" + n || key == "html_" + n || key == "ver_" + n ||
           key == "banner_" + n;
}

// One entry's record read from the first line on: non-empty values only, up to its "ver_" line.
inline Thumb Thumbnail(const std::vector<std::string>& lines, int i, const Paths& paths) {
    Thumb record;
    for (const std::string& line : lines) {
        std::string key;
        std::string value;
        if (!Split(line, key, value) || value.empty() || !NamesAField(i, key)) {
            continue;
        }
        if (record.Apply(i, key, paths.Expand(value))) {
            break;
        }
    }
    return record;
}

// The single pass over all entries; `entries` takes every count that an "n" line gives.
inline std::vector<Thumb> AllThumbnails(const std::vector<std::string>& lines, const Paths& paths,
                                        int& entries) {
    std::vector<Thumb> records;
    std::size_t next = 0;
    int count = 1;
    for (int i = 0;; ++i) {
        Thumb record;
        bool ended = false;
        while (!ended && next < lines.size()) {
            std::string key;
            std::string value;
            if (!Split(lines[next++], key, value)) {
                continue;
            }
            if (value.empty()) {
                ended = key == "ver_" + std::to_string(i);
                continue;
            }
            const std::string expanded = paths.Expand(value);
            if (key == "n") {
                int number = 0;
                count = CDecimalText::Scan(expanded, number) ? number : 0;
                entries = count;
            }
            ended = record.Apply(i, key, expanded);
        }
        if (ended) {
            records.push_back(record);
        }
        if (!ended || i + 1 >= count) {
            return records;
        }
    }
}

} // namespace reference
