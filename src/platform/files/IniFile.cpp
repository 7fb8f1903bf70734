/*
 * Parses a whole INI text once into a list of sections with their entries, then answers lookups
 * from that list. Load reads the file within a size limit, and the constructor converts the bytes
 * to the code page, cuts them into lines and hands each to ParseLine, which adds to the last
 * section. Repeated sections and keys are kept as they come; the lookups search from the front, so
 * the first one wins. After construction the object does not change.
 */
#include "platform/files/IniFile.h"

#include "platform/core/Cp1252.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <unordered_set>

namespace kov {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeByteOrderMark = "\xFE\xFF";

// CR and LF are not in the list because they have already split the text into lines.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string Lower(std::string_view s) {
    std::string lower(s);
    std::transform(lower.begin(), lower.end(), lower.begin(), Cp1252::ToLower);
    return lower;
}

// Without a NUL, find gives npos and substr returns the whole text.
std::string_view UpToNul(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

std::string_view WithoutSurroundingQuotes(std::string_view value) {
    // The size test keeps a lone quote from counting as both ends of a pair. One pair at most is
    // removed, so ""a"" becomes "a" with its inner quotes.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace

std::optional<IniFile> IniFile::Load(const std::string& unixPath) {
    // Asks for one byte over the limit, so that a file that is too long shows by its size and is
    // not mistaken for one that just fits.
    const std::optional<std::string> bytes = RegularFile::ReadAtMost(unixPath, kMaxFileBytes + 1);
    if (!bytes || bytes->size() > kMaxFileBytes) {
        return std::nullopt;
    }
    return IniFile(*bytes);
}

// UTF-16 is decoded as the .reg reader decodes it, so that the platform has one decoding.
std::string IniFile::InCodePage(std::string_view fileBytes) {
    if (fileBytes.starts_with(kUtf16LeByteOrderMark)) {
        return Cp1252::FromUtf16Le(fileBytes.substr(kUtf16LeByteOrderMark.size()));
    }
    if (fileBytes.starts_with(kUtf16BeByteOrderMark)) {
        return Cp1252::FromUtf16Be(fileBytes.substr(kUtf16BeByteOrderMark.size()));
    }
    // Only the mark is removed. The bytes after it are not converted from UTF-8 but taken as code
    // page text.
    if (fileBytes.starts_with(kUtf8ByteOrderMark)) {
        fileBytes.remove_prefix(kUtf8ByteOrderMark.size());
    }
    return std::string(fileBytes);
}

IniFile::IniFile(std::string_view fileBytes) {
    const std::string textInCodePage = InCodePage(fileBytes);
    std::string_view text = textInCodePage;
    // The nameless section must come first: ParseLine adds to the last section and so needs one to
    // exist, and SectionNames skips the first.
    sections_.push_back(Section{});
    while (!text.empty()) {
        // CR LF ends two lines here, the second of them empty, and ParseLine drops empty lines.
        const std::size_t end = text.find_first_of("\r\n");
        ParseLine(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

void IniFile::ParseLine(std::string_view line) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() == ';') {
        return;
    }
    if (line.front() == '[') {
        const std::size_t close = line.find(']');
        if (close != std::string_view::npos) {
            // "[ Main ] x" opens the section "Main", and the text after the bracket is ignored. A
            // repeated name gets a new record of its own, whose keys FindSection does not reach.
            sections_.push_back(Section{std::string(TrimBlanks(line.substr(1, close - 1))), {}});
        }
        // A '[' line without ']' opens nothing, so the keys after it still belong to the section
        // before.
        return;
    }
    // The first '=' divides the line, so "a=b=c" has the key "a" and the value "b=c". Without one,
    // substr takes the whole line as the key.
    const std::size_t equals = line.find('=');
    Entry entry;
    entry.key = std::string(TrimBlanks(line.substr(0, equals)));
    if (equals != std::string_view::npos) {
        // Blanks go before the quotes do, so those inside the quotes survive: the value of k = " x
        // " keeps both its spaces.
        const std::string_view value = TrimBlanks(UpToNul(line.substr(equals + 1)));
        entry.value = std::string(WithoutSurroundingQuotes(value));
    }
    sections_.back().entries.push_back(std::move(entry));
}

// The pointer leads into sections_ and is valid as long as this object is. An empty name finds the
// first record, the keys before any header.
const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    name = TrimBlanks(name);
    for (const Section& section : sections_) {
        if (Cp1252::EqualIgnoringCase(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) {
        return std::nullopt;
    }
    // Stored keys were trimmed when parsed, so the key asked for has to be trimmed as well to
    // match.
    key = TrimBlanks(key);
    for (const Entry& entry : found->entries) {
        if (Cp1252::EqualIgnoringCase(entry.key, key)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    // The first record holds the keys before any header; it has no name to list.
    for (auto it = sections_.begin() + 1; it != sections_.end(); ++it) {
        // The set holds lower-case names, so "Main" and "MAIN" count as one, listed in the
        // spelling that came first.
        if (seen.insert(Lower(it->name)).second) {
            names.push_back(it->name);
        }
    }
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const Section* found = FindSection(section);
    // A missing section gives the same empty list as a section without keys.
    if (found == nullptr) {
        return names;
    }
    std::unordered_set<std::string> seen;
    for (const Entry& entry : found->entries) {
        if (seen.insert(Lower(entry.key)).second) {
            names.push_back(entry.key);
        }
    }
    return names;
}

} // namespace kov
