// The Windows INI dialect ("[section]", "key=value"), parsed once from text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// Rules, as the Windows profile functions apply them:
// - a file that starts with a UTF-16 byte order mark (either byte order) is UTF-16 text, read
//   in the code page (what it lacks becomes '?'); a UTF-8 byte order mark at the start is
//   skipped; anything else is text in the code page;
// - lines end at CR, LF or CR LF;
// - blanks around section names, keys and values are ignored, and so are a pair of matching
//   quotes (' or ") around a value;
// - a line starting with ';' is a comment, and so is a '[' line without ']';
// - keys before the first section header belong to the nameless section, found under "";
// - a line without '=' is a key with an empty value;
// - sections and keys compare without regard to case (in the system code page); the first
//   section of a name and the first key of a name within it win;
// - a value stops at a NUL byte, so that its length is that of the C string the caller gets.
class IniFile {
public:
    // Profile files are small. A longer one reads as one that cannot be read, rather than cut
    // somewhere in a line that would then give a shortened value.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    // The file at the Unix path; nothing when it is missing, not a regular file (a folder, a
    // FIFO, a device), cannot be read or is longer than kMaxFileBytes.
    static std::optional<IniFile> Load(const std::string& unixPath);

    // The file's bytes, as they stand in the file.
    explicit IniFile(std::string_view fileBytes);

    // The value of the key in the section, or nothing when either is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // The names of the sections, in file order, each once.
    std::vector<std::string> SectionNames() const;
    // The names of the keys in the section, in file order, each once.
    std::vector<std::string> KeyNames(std::string_view section) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    static std::string InCodePage(std::string_view fileBytes);
    void ParseLine(std::string_view line);
    const Section* FindSection(std::string_view name) const;

    std::vector<Section> sections_;
};

} // namespace kov
