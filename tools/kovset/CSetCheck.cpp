#include "CSetCheck.h"

#include "set/CDecimalText.h"
#include "set/CKeyValueLine.h"
#include "set/CPathMacros.h"
#include "set/CSetFileCodec.h"
#include "set/CSetFileImage.h"
#include "set/CSetFileLines.h"
#include "set/SetFileKey.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace {

using Findings = std::vector<CSetCheck::Finding>;

// Keys that take no number. "n" holds the entry count that CheckEntries compares with the entries
// it finds.
constexpr std::string_view kFixedKeys[] = {"label", "name", "nokov", "nodvd", "n"};
// A key is known when one of these is followed by a plainly written number. Overlapping prefixes
// do no harm: after "button_" the key "button_up_state_2" leaves "up_state_2", which is no number,
// so just the longer prefix matches.
constexpr std::string_view kNumberedPrefixes[] = {"video_file_",
                                                  "dvd_url_",
                                                  "video_path_",
                                                  "site_url_",
                                                  "logo_",
                                                  "name_",
                                                  "label_",
                                                  "html_",
                                                  "ver_",
                                                  "banner_",
                                                  "button_down_state_",
                                                  "button_roll_state_",
                                                  "button_up_state_",
                                                  "button_",
                                                  "scale_left_",
                                                  "scale_top_",
                                                  "scale_right_",
                                                  "scale_bottom_",
                                                  "from_",
                                                  "to_"};
// The number after one of these names a thumbnail entry, and a key with such a prefix is enough
// for CheckEntries to count the entry as present.
constexpr std::string_view kThumbnailPrefixes[] = {"name_", "label_", "html_", "ver_", "banner_"};

// A number as "%d" writes it: an optional minus, no leading zeros.
std::optional<int> WrittenNumber(std::string_view text) {
    std::string_view digits = text;
    if (digits.starts_with('-')) {
        digits.remove_prefix(1);
    }
    // INT_MAX, 2147483647, has ten digits, so longer text is turned away before the scan. "07"
    // fails on its leading zero, and "-" alone leaves no digits.
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0') ||
        text == "-0" ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int number = 0;
    // Ten digits can still be too many for an int, as in 9999999999. Writing the scanned number
    // back and comparing it with the text refuses that, whatever the scan makes of the overflow.
    if (!CDecimalText::Scan(text, number) || std::to_string(number) != text) {
        return std::nullopt;
    }
    return number;
}

// The match is exact in case and blanks, so "Name_1" is unknown here and CheckKeys can then try
// its cleaned form.
bool IsKnownKey(std::string_view key) {
    if (std::find(std::begin(kFixedKeys), std::end(kFixedKeys), key) != std::end(kFixedKeys)) {
        return true;
    }
    for (std::string_view prefix : kNumberedPrefixes) {
        if (key.starts_with(prefix) && WrittenNumber(key.substr(prefix.size()))) {
            return true;
        }
    }
    if (key.starts_with("movie_thumb_")) {
        // 12 is the length of "movie_thumb_". The rest is split at its first underscore and both
        // halves must be numbers: "movie_thumb_3_1" passes, "movie_thumb_3" has no second half,
        // and "movie_thumb_3_1_2" fails because "1_2" is no number.
        const std::string_view numbers = key.substr(12);
        const std::size_t underscore = numbers.find('_');
        return underscore != std::string_view::npos &&
               WrittenNumber(numbers.substr(0, underscore)) &&
               WrittenNumber(numbers.substr(underscore + 1));
    }
    return false;
}

// Blanks go wherever they stand, and just A to Z are lowered, without regard to the locale, so
// other bytes stay as they are: "Name _3" becomes "name_3".
std::string WithoutBlanksLowered(std::string_view key) {
    std::string result;
    for (char c : key) {
        if (c == ' ' || c == '\t') {
            continue;
        }
        result.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return result;
}

// The entry number of a thumbnail key ("name_3" gives 3), and which field it sets.
std::optional<int> ThumbnailEntry(std::string_view key, std::string_view* prefixOut = nullptr) {
    for (std::string_view prefix : kThumbnailPrefixes) {
        if (key.starts_with(prefix)) {
            if (auto n = WrittenNumber(key.substr(prefix.size()))) {
                // Set on a match alone, so a caller must look at the returned entry before it uses
                // the prefix. The view points into the constant table and stays valid.
                if (prefixOut != nullptr) {
                    *prefixOut = prefix;
                }
                return n;
            }
        }
    }
    return std::nullopt;
}

// Key and value are owned copies, so they outlive the line text that ReadKeyedLines replaces on
// each turn of its loop.
struct KeyedLine {
    int line;
    std::string key;
    std::string value;
};

// Walks the decoded text by its line feeds, counting lines from 1, to find those that the readers
// would cut differently from how they are written. A line feed at the very end opens no further
// line, because the loop stops once start reaches the size.
void CheckWrittenLines(const std::string& plain, Findings& findings) {
    int number = 1;
    std::size_t start = 0;
    while (start < plain.size()) {
        const std::size_t end = plain.find('\n', start);
        const bool withLineFeed = end != std::string::npos;
        const std::size_t length = (withLineFeed ? end : plain.size()) - start;
        const std::string_view text(plain.data() + start, length);
        // With the limit of 260 that the messages name, 259 characters pass, 260 followed by a
        // line feed give the second message and 261 give the first. A last line of 260 without a
        // line feed gives neither, as no line feed is left over to become a line.
        if (length > static_cast<std::size_t>(SET_FILE_LINE_LIMIT)) {
            findings.push_back({number, std::to_string(length) +
                                            " characters: the readers cut the line after 260 "
                                            "and read the rest, unscrambled afresh, as another "
                                            "line"});
        } else if (length == static_cast<std::size_t>(SET_FILE_LINE_LIMIT) && withLineFeed) {
            findings.push_back({number, "260 characters: the readers end the line at its limit "
                                        "and take its line feed for the next line"});
        }
        if (text.find('\r') != std::string_view::npos) {
            findings.push_back({number, "carriage return: the readers keep it in the value"});
        }
        // Without this stop, npos + 1 would wrap to 0 and the walk would begin again at the first
        // line.
        if (!withLineFeed) {
            break;
        }
        start = end + 1;
        ++number;
    }
}

// The lines as the readers see them, each with the number of the written line it starts on.
std::vector<KeyedLine> ReadKeyedLines(const std::string& bytes, Findings& findings) {
    std::vector<KeyedLine> keyed;
    CSetFileImage image;
    // Takes the bytes as stored, not the decoded text, so that the cutting at the line limit
    // happens here as it does for the readers.
    image.Assign(bytes);
    CSetFileLines lines(image);
    SetFileLine cut{};
    int number = 1;
    while (lines.Next(cut)) {
        const std::string line = CSetFileLines::Text(image, cut);
        const int thisLine = number;
        if (line.size() < static_cast<std::size_t>(SET_FILE_LINE_LIMIT)) {
            ++number;
        }
        if (line.empty()) {
            continue;
        }
        if (line.find('\0') != std::string::npos) {
            findings.push_back({thisLine, "NUL byte: the readers see the line only up to it"});
        }
        std::string_view key;
        std::string_view value;
        if (CKeyValueLine::Split(line, key, value)) {
            keyed.push_back({thisLine, std::string(key), std::string(value)});
        } else if (line[0] == '[') {
            // A plain section header gives no finding, since skipping it loses nothing; with "="
            // in it, a key and value may go unread.
            if (line.find('=') != std::string::npos) {
                findings.push_back({thisLine, "section line holding \"=\": the readers skip it"});
            }
        } else if (line[0] == '=') {
            findings.push_back({thisLine, "line begins with \"=\": no key, the readers skip it"});
        } else if (line.c_str()[0] != '\0') {
            // Not reached when the first byte is NUL: such a line is empty to the readers and
            // already has its NUL finding.
            findings.push_back({thisLine, "no \"=\": the readers skip this line"});
        }
    }
    return keyed;
}

// Goes through the lines in file order, so the first line of a key is the one later lines are
// compared with. One line can give up to three findings: a repeated key, a near miss and a value
// that is too long.
void CheckKeys(const std::vector<KeyedLine>& keyed, const std::string& installPath,
               const std::string& cdPath, Findings& findings) {
    std::map<std::string, int> firstLine;
    for (const KeyedLine& k : keyed) {
        // emplace leaves an existing entry as it is, so a third line with the same key also names
        // the first line, not the second.
        const auto [it, inserted] = firstLine.emplace(k.key, k.line);
        if (!inserted) {
            findings.push_back({k.line, "key \"" + k.key + "\" already on line " +
                                            std::to_string(it->second) +
                                            ": the readers take the first"});
        }
        if (!IsKnownKey(k.key)) {
            // A key that stays unknown after cleaning gives no finding. "NAME_1" does, because
            // "name_1" is known.
            const std::string near = WithoutBlanksLowered(k.key);
            if (IsKnownKey(near)) {
                findings.push_back({k.line, "key \"" + k.key + "\" differs from \"" + near +
                                                "\" only by blanks or case: the readers will "
                                                "not find it"});
            }
        }
        // Measured after the macros are replaced, because a short value can outgrow the buffer
        // through a long installation path. One place goes to the terminating NUL: with a buffer
        // of 260, 259 characters fit and 260 are cut.
        const std::size_t expanded = CPathMacros::Expand(k.value, installPath, cdPath).size();
        if (expanded > SET_VALUE_BUFFER - 1) {
            findings.push_back({k.line, "value of \"" + k.key + "\" is " +
                                            std::to_string(expanded) +
                                            " characters after expansion: the readers cut it "
                                            "at 259"});
        }
    }
}

// What the simulated pass leaves behind. count starts at 1, so a pass that meets no "n" stops
// after entry 0. endedAtEndOfFile tells a pass that ran out of lines from one that reached its
// count.
struct PassResult {
    std::map<int, std::pair<int, int>> appended; // entry -> first and last line of its reading
    int lastEntry = 0;                           // the entry the pass ended with
    bool endedAtEndOfFile = false;
    int count = 1;
};

// What the single thumbnail pass does with these lines.
PassResult SimulateThumbnailPass(const std::vector<KeyedLine>& keyed) {
    PassResult pass;
    // Not reset between entries: the search for an entry goes on where the one before it stopped,
    // so a line is read once at most.
    std::size_t position = 0;
    for (int i = 0;; ++i) {
        const std::string ver = "ver_" + std::to_string(i);
        const int firstLine = position < keyed.size() ? keyed[position].line : 0;
        bool ended = false;
        while (!ended && position < keyed.size()) {
            const KeyedLine& k = keyed[position++];
            // The count takes effect where it is met, and a later "n" replaces an earlier one. An
            // empty value is passed over, while one that is not a number makes the count 0.
            if (!k.value.empty() && k.key == "n") {
                int count = 0;
                pass.count = CDecimalText::Scan(k.value, count) ? count : 0;
            }
            // The ver_ line closes the entry even when its value is empty.
            ended = k.key == ver;
        }
        pass.lastEntry = i;
        if (!ended) {
            pass.endedAtEndOfFile = true;
            return pass;
        }
        pass.appended[i] = {firstLine, keyed[position - 1].line};
        // Tested after the entry is appended, so entry 0 is kept whenever its ver_0 is found, even
        // with a count of 0 or less.
        if (i + 1 >= pass.count) {
            return pass;
        }
    }
}

// Compares "n" and the ver_ lines with the entry numbers in use, then sets those numbers against
// the simulated pass to report dropped entries and lines that are passed over.
void CheckEntries(const std::vector<KeyedLine>& keyed, Findings& findings) {
    std::optional<KeyedLine> nLine;
    std::optional<int> firstVer;
    std::set<int> entries;
    std::map<int, int> verLine;
    for (const KeyedLine& k : keyed) {
        if (k.key == "n" && !nLine) {
            nLine = k;
        }
        std::string_view prefix;
        if (auto entry = ThumbnailEntry(k.key, &prefix)) {
            entries.insert(*entry);
            if (prefix == "ver_") {
                // Keeps the first ver_ line of whatever entry, while verLine keeps the first one
                // for its own entry.
                firstVer = firstVer.value_or(k.line);
                verLine.emplace(*entry, k.line);
            }
        }
    }

    if (!nLine) {
        findings.push_back({0, "no key \"n\": the entry count reads as 0 and the thumbnails "
                               "stop after entry 0"});
    } else {
        int n = 0;
        if (!CDecimalText::Scan(nLine->value, n)) {
            findings.push_back({nLine->line, "\"n\" is not a number: the readers count 0 "
                                             "entries"});
        } else if (n != static_cast<int>(entries.size()) ||
                   (!entries.empty() && (*entries.begin() != 0 || *entries.rbegin() != n - 1))) {
            // The size alone does not settle it: entries 1 and 2 match n=2 in size but do not
            // begin at 0. The set is sorted and holds no repeats, so n entries from 0 to n - 1 can
            // have no gap; 0, 1, 3 with n=3 fails because the last is not 2.
            std::string found;
            for (int e : entries) {
                found += (found.empty() ? "" : ", ") + std::to_string(e);
            }
            findings.push_back({nLine->line, "n=" + std::to_string(n) +
                                                 " disagrees with the entries found (" +
                                                 (found.empty() ? "none" : found) + ")"});
        }
        if (firstVer && nLine->line > *firstVer) {
            findings.push_back({nLine->line, "\"n\" stands after the first ver_ line (line " +
                                                 std::to_string(*firstVer) +
                                                 "): the thumbnails stop after entry 0"});
        }
    }
    for (int e : entries) {
        if (!verLine.contains(e)) {
            findings.push_back(
                {0, "entry " + std::to_string(e) + " has no ver_" + std::to_string(e) + " line"});
        }
    }

    const PassResult pass = SimulateThumbnailPass(keyed);
    for (int e : entries) {
        if (pass.appended.contains(e)) {
            continue;
        }
        const std::string entry = "entry " + std::to_string(e);
        std::string why;
        // The order of the cases matters. A negative number cannot match a pass that counts up
        // from 0; next comes the entry at which the lines ran out, then those behind it, and what
        // remains was cut off by the count. With n=3 and ver_1 missing, the search for entry 1
        // reads past ver_2 to the end, so entry 1 gets the second reason and entry 2 the third.
        if (e < 0) {
            why = "entries are numbered from 0";
        } else if (pass.endedAtEndOfFile && e == pass.lastEntry) {
            why = verLine.contains(e) ? "its ver_" + std::to_string(e) + " line (line " +
                                            std::to_string(verLine[e]) +
                                            ") stands before the end of the entry before it, "
                                            "so its search reads to the end of the file"
                                      : "without a ver_" + std::to_string(e) +
                                            " line its search reads to the end of the file";
        } else if (pass.endedAtEndOfFile && e > pass.lastEntry) {
            why = "the search for entry " + std::to_string(pass.lastEntry) +
                  " consumed the rest of the file";
        } else {
            why = "the pass ends after entry " + std::to_string(pass.lastEntry) +
                  " because the entry count it read is " + std::to_string(pass.count);
        }
        findings.push_back({0, "the thumbnails drop " + entry + ": " + why});
    }
    for (const KeyedLine& k : keyed) {
        std::string_view prefix;
        const auto entry = ThumbnailEntry(k.key, &prefix);
        // A dropped entry is already reported as a whole, so its lines give no further finding
        // here.
        if (!entry || k.value.empty() || !pass.appended.contains(*entry)) {
            continue;
        }
        const auto [first, last] = pass.appended.at(*entry);
        if (k.line < first || k.line > last) {
            findings.push_back({k.line, "\"" + k.key + "\" stands outside the lines of entry " +
                                            std::to_string(*entry) + " (lines " +
                                            std::to_string(first) + " to " + std::to_string(last) +
                                            "): the thumbnails pass it over"});
        }
    }
}

// The readers take at most SET_FILE_READ_LIMIT bytes of a set file and stop there as at its end,
// so whatever stands after them is lost to the channel without a word.
void CheckLength(const std::string& bytes, Findings& findings) {
    // Counts stored bytes, so no decoding is needed; a file of exactly the limit passes.
    if (bytes.size() > SET_FILE_READ_LIMIT) {
        findings.push_back({0, "the file is " + std::to_string(bytes.size()) +
                                   " bytes long: the channel reads only its first " +
                                   std::to_string(SET_FILE_READ_LIMIT) +
                                   " bytes and takes the file as ending there"});
    }
}

} // namespace

// An empty file is no special case: it yields no keyed lines and so the finding that "n" is
// missing.
std::vector<CSetCheck::Finding> CSetCheck::Run(const std::string& bytes,
                                               const std::string& installPath,
                                               const std::string& cdPath) {
    Findings findings;
    CheckLength(bytes, findings);
    CheckWrittenLines(CSetFileCodec::Decode(bytes), findings);
    const std::vector<KeyedLine> keyed = ReadKeyedLines(bytes, findings);
    CheckKeys(keyed, installPath, cdPath, findings);
    CheckEntries(keyed, findings);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}
