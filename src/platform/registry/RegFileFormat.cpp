/*
 * Reads .reg text into a registry tree and writes a tree out as such text. On the way in,
 * DecodeText turns the whole file into 8-bit text, LineReader joins continued lines, and Parser
 * applies each line to the tree, remembering the key of the latest section so that value lines
 * know where to go. On the way out, AppendKey walks the tree recursively and AppendValue picks the
 * quoted, dword or hex form for each value. The two directions mirror each other: strings are held
 * as 8-bit text with their final NUL, but stand as UTF-16LE in the hex data of a version 5 file. A
 * change to one side's escapes, byte order or widening needs the same change on the other.
 */
#include "platform/registry/RegFileFormat.h"

#include "kov/HexDigit.h"
#include "platform/core/Cp1252.h"
#include "platform/registry/RegistryPath.h"
#include "winreg.h"

#include <cstdio>

namespace {

using kov::Cp1252;
using kov::RegistryKey;
using kov::RegParseError;

constexpr std::string_view kBlanks = " \t";
// Used for output only; the reader takes lines ending in a bare line feed as well.
constexpr std::string_view kLineEnd = "\r\n";
// Hex data lines are broken before they pass this width, as regedit does.
constexpr std::size_t kHexLineWidth = 76;

// The result is a view into the caller's text, so that text must outlive it. Blank or empty input
// gives an empty view.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// 1 to maxDigits hex digits, nothing else.
std::optional<DWORD> ParseHexNumber(std::string_view text, std::size_t maxDigits) {
    // The digit limit also prevents overflow: callers pass at most 8, which just fills the 32
    // bits. "1f" is built as 1, then 1 * 16 + 15 = 31.
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    DWORD value = 0;
    for (char c : text) {
        const int digit = kov::HexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<DWORD>(digit);
    }
    return value;
}

// The byte-order mark alone decides the encoding and is cut off before conversion. Without one the
// bytes are taken as Windows-1252 unchanged, which is also how the files written below are read.
std::string DecodeText(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        return Cp1252::FromUtf16Le(bytes.substr(2));
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Cp1252::FromUtf16Be(bytes.substr(2));
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return Cp1252::FromUtf8(bytes.substr(3));
    }
    return std::string(bytes);
}

// Walks the decoded text one logical line at a time: a value line ending in a backslash goes
// on in the next line, whose leading blanks are dropped.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    // Gives false once the position lies beyond the end of the text. A text that ends in a line
    // feed therefore yields one last empty line, which the parser ignores.
    bool Next(std::string& line) {
        if (m_pos > m_text.size()) {
            return false;
        }
        // Remembers the first physical line of a joined group, so an error in a long hex value is
        // reported where the value starts.
        m_lineNumber = m_nextLineNumber;
        line.assign(Trim(ReadPhysical()));
        // A section line is never joined with the next one, even if it ends in a backslash.
        if (line.starts_with('[')) {
            return true;
        }
        while (line.ends_with('\\') && m_pos <= m_text.size()) {
            line.pop_back();
            line += Trim(ReadPhysical());
        }
        return true;
    }

    std::size_t LineNumber() const { return m_lineNumber; }

private:
    std::string_view ReadPhysical() {
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos) {
            end = m_text.size();
        }
        std::string_view line = m_text.substr(m_pos, end - m_pos);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // For a last line without a line feed this puts the position one past the text's size,
        // which is what Next tests for.
        m_pos = end + 1;
        ++m_nextLineNumber;
        return line;
    }

    // Only a view: the decoded text must live as long as the reader, as the local string in
    // Parser::Run does.
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_lineNumber = 0;
    std::size_t m_nextLineNumber = 1;
};

// Holds the state of one pass over one file and changes the given tree directly, line by line.
// Nothing is undone on an error.
class Parser {
public:
    explicit Parser(RegistryKey& top) : m_top(top) {}

    std::optional<RegParseError> Run(std::string_view fileBytes) {
        if (fileBytes.size() > kov::kMaxRegFileSize) {
            return RegParseError{0, "file too large"};
        }
        const std::string text = DecodeText(fileBytes);
        // A NUL inside a quoted string would break the stored form, which has just one at the end.
        // UTF-16 text without a byte-order mark is normally turned away here too, since its Latin
        // letters carry zero bytes.
        if (text.find('\0') != std::string::npos) {
            return RegParseError{0, "NUL character in the text"};
        }
        LineReader reader(text);
        std::string line;
        if (!reader.Next(line) || !ReadHeader(line)) {
            return RegParseError{1, "not a registry file (no header line)"};
        }
        while (reader.Next(line)) {
            std::optional<std::string> error = ReadLine(line);
            if (error) {
                return RegParseError{reader.LineNumber(), std::move(*error)};
            }
        }
        return std::nullopt;
    }

private:
    // The header must match exactly, case included. It also settles how hex string data is read
    // for the rest of the file.
    bool ReadHeader(std::string_view line) {
        if (line == kov::RegFileFormat::kHeader) {
            m_wideStrings = true;
            return true;
        }
        return line == kov::RegFileFormat::kHeaderVersion4;
    }

    std::optional<std::string> ReadLine(std::string_view line) {
        if (line.empty() || line.starts_with(';')) {
            return std::nullopt;
        }
        if (line.starts_with('[')) {
            return ReadSection(line);
        }
        return ReadValue(line);
    }

    std::optional<std::string> ReadSection(std::string_view line) {
        if (!line.ends_with(']')) {
            return "section line without ']'";
        }
        std::string_view name = line.substr(1, line.size() - 2);
        const bool deletion = name.starts_with('-');
        if (deletion) {
            name.remove_prefix(1);
        }
        const std::optional<kov::KeyPath> path = kov::RegistryPath::Parse(name);
        if (!path) {
            return "bad key name";
        }
        // The key of the previous section may lie under the path about to be deleted, so m_current
        // becomes null here and cannot point at a removed key.
        m_inDeletedSection = deletion;
        m_current = deletion ? nullptr : &CreatePath(*path);
        if (deletion) {
            DeletePath(*path);
        }
        return std::nullopt;
    }

    // Walks down from the top, one name at a time, so a section for a deep key needs no earlier
    // sections for its parents.
    RegistryKey& CreatePath(const kov::KeyPath& path) {
        RegistryKey* key = &m_top;
        for (const std::string& name : path) {
            key = &key->CreateSubKey(name);
        }
        return *key;
    }

    // The path must hold at least one name, because its first and last names are read unchecked.
    void DeletePath(const kov::KeyPath& path) {
        if (path.size() == 1) {
            // A root stays; deleting it empties it.
            if (RegistryKey* root = m_top.FindSubKey(path.front())) {
                root->Clear();
            }
            return;
        }
        // Goes as far as the parent: for A\B\C it stops at B and deletes C there. A missing key on
        // the way ends the walk quietly, so deleting what does not exist is no error.
        RegistryKey* parent = &m_top;
        for (std::size_t i = 0; i + 1 < path.size() && parent != nullptr; ++i) {
            parent = parent->FindSubKey(path[i]);
        }
        if (parent != nullptr) {
            parent->DeleteSubKey(path.back());
        }
    }

    std::optional<std::string> ReadValue(std::string_view line) {
        std::string name;
        std::size_t pos = 0;
        if (line.starts_with('@')) {
            pos = 1;
        } else if (line.starts_with('"')) {
            // "" names the default value too, although exports write it @.
            if (!ReadQuoted(line, pos, name)) {
                return "unterminated value name";
            }
        } else {
            return "line is neither a section nor a value";
        }
        // ReadQuoted has moved pos past the closing quote, so the rest begins at the equals sign,
        // with blanks allowed on both sides of it.
        const std::string_view rest = Trim(line.substr(pos));
        if (!rest.starts_with('=')) {
            return "'=' expected after the value name";
        }
        if (!kov::RegistryPath::IsValidValueName(name)) {
            return "bad value name (too long, or a line break in it)";
        }
        const std::string_view data = Trim(rest.substr(1));
        // This test must precede the null test: m_current is null in a deleted section too, and
        // its values would otherwise be reported as standing before the first section. Their names
        // are checked, their data is not.
        if (m_inDeletedSection) {
            return std::nullopt;
        }
        if (m_current == nullptr) {
            return "value before the first section";
        }
        // Only a bare minus deletes; "-" in quotes begins with a quote and is stored as a string.
        if (data == "-") {
            m_current->DeleteValue(name);
            return std::nullopt;
        }
        return ReadData(name, data);
    }

    std::optional<std::string> ReadData(const std::string& name, std::string_view data) {
        if (data.starts_with('"')) {
            std::string text;
            std::size_t pos = 0;
            // Anything after the closing quote makes the value bad; trailing blanks were trimmed
            // by the caller.
            if (!ReadQuoted(data, pos, text) || pos != data.size()) {
                return "bad string value";
            }
            std::vector<BYTE> bytes(text.begin(), text.end());
            // The final NUL is part of the stored data: "ab" becomes 61 62 00. IsPlainString looks
            // for it when the value is written.
            bytes.push_back(0);
            m_current->SetValue(name, REG_SZ, std::move(bytes));
            return std::nullopt;
        }
        if (kov::Cp1252::StartsWithIgnoringCase(data, "dword:")) {
            // Fewer than 8 digits are accepted, so dword:10 is 16.
            const std::optional<DWORD> number = ParseHexNumber(data.substr(6), 8);
            if (!number) {
                return "bad dword value";
            }
            std::vector<BYTE> bytes(4);
            for (std::size_t i = 0; i < 4; ++i) {
                // Lowest byte first: dword:00000102 is stored as 02 01 00 00.
                bytes[i] = static_cast<BYTE>(*number >> (8 * i));
            }
            m_current->SetValue(name, REG_DWORD, std::move(bytes));
            return std::nullopt;
        }
        if (kov::Cp1252::StartsWithIgnoringCase(data, "hex")) {
            return ReadHexData(name, data.substr(3));
        }
        return "unknown value data";
    }

    // After "hex": ":bytes" for binary or "(type):bytes".
    std::optional<std::string> ReadHexData(const std::string& name, std::string_view data) {
        DWORD type = REG_BINARY;
        if (data.starts_with('(')) {
            const std::size_t close = data.find(')');
            // For (2):25,00 the bracket closes at index 2 and the type is the text between, 2. It
            // is a hex number of up to 8 digits and is not limited to known types; empty brackets
            // are refused.
            const std::optional<DWORD> parsed = close == std::string_view::npos
                                                    ? std::nullopt
                                                    : ParseHexNumber(data.substr(1, close - 1), 8);
            if (!parsed) {
                return "bad value type";
            }
            type = *parsed;
            data.remove_prefix(close + 1);
        }
        if (!data.starts_with(':')) {
            return "':' expected after hex";
        }
        std::optional<std::vector<BYTE>> bytes = ParseHexBytes(data.substr(1));
        if (!bytes) {
            return "bad hex data";
        }
        // Only a version 5 file has string types in UTF-16LE, where 41,00 is stored as the single
        // byte 41. After a REGEDIT4 header the bytes are kept as written.
        const bool wide =
            m_wideStrings && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ);
        if (wide) {
            const std::string text = Cp1252::FromUtf16Le(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            bytes->assign(text.begin(), text.end());
        }
        m_current->SetValue(name, type, std::move(*bytes));
        return std::nullopt;
    }

    // "xx,xx,..." with blanks around the bytes and a comma allowed at the end.
    static std::optional<std::vector<BYTE>> ParseHexBytes(std::string_view text) {
        std::vector<BYTE> bytes;
        text = Trim(text);
        std::size_t pos = 0;
        // A comma at the end leaves pos at the text's size and ends the loop. Empty text gives an
        // empty value, but an empty place between commas, as in 01,,02, is refused by
        // ParseHexNumber.
        while (pos < text.size()) {
            std::size_t comma = text.find(',', pos);
            if (comma == std::string_view::npos) {
                comma = text.size();
            }
            const std::optional<DWORD> byte =
                ParseHexNumber(Trim(text.substr(pos, comma - pos)), 2);
            // The size limit counts the bytes as written in the file, before any narrowing of
            // UTF-16 to 8-bit text.
            if (!byte || bytes.size() == kov::kMaxValueSize) {
                return std::nullopt;
            }
            bytes.push_back(static_cast<BYTE>(*byte));
            pos = comma + 1;
        }
        return bytes;
    }

    // A quoted text at `pos` with \\ and \" escapes; other backslashes stand for themselves.
    static bool ReadQuoted(std::string_view line, std::size_t& pos, std::string& out) {
        // On entry pos is the index of the opening quote; on success it is moved just past the
        // closing one. On failure it is unchanged and out holds the part read so far.
        out.clear();
        for (std::size_t i = pos + 1; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                pos = i + 1;
                return true;
            }
            // Skips the backslash so that the escaped character is added below without being taken
            // for a closing quote. In \n no such pair is found and both characters are kept.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"')) {
                ++i;
            }
            out += line[i];
        }
        return false;
    }

    RegistryKey& m_top;
    // Null before the first section and inside a deleted one; m_inDeletedSection tells the two
    // apart.
    RegistryKey* m_current = nullptr;
    bool m_inDeletedSection = false;
    bool m_wideStrings = false; // version 5: string types in hex are UTF-16LE
};

// "text" with \\ and \" escapes.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        // The inverse of ReadQuoted: C:\x is written as C:\\x.
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

// A REG_SZ that the quoted form holds exactly: one final NUL, no other, no line break.
bool IsPlainString(const std::vector<BYTE>& data) {
    if (data.empty() || data.back() != 0) {
        return false;
    }
    // The last byte, already known to be NUL, is left out of the check. A line break must go out
    // as hex because the reader splits the text at line feeds before it looks at quotes.
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] == 0 || data[i] == '\r' || data[i] == '\n') {
            return false;
        }
    }
    return true;
}

// lineStart is the offset in out where the current line began, so the value's name and the hex
// prefix count towards the width.
void AppendHex(std::string& out, std::string_view bytes, std::size_t lineStart) {
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The unsigned cast keeps bytes from 80 up at two digits; a negative char would print as
        // ffffff80 and be cut short.
        std::snprintf(digits, sizeof(digits), "%02x", static_cast<unsigned char>(bytes[i]));
        out += digits;
        // Nothing follows the last byte: a backslash here would make the reader join the next line
        // to this value.
        if (i + 1 == bytes.size()) {
            break;
        }
        out += ',';
        // The length is tested after the comma is added. A continued line has 2 blanks and 3
        // characters a byte, so it breaks after 25 bytes: 2 + 75 = 77, and the backslash makes 78.
        // After a very long name the break comes after the first byte.
        if (out.size() - lineStart > kHexLineWidth) {
            out += '\\';
            out += kLineEnd;
            lineStart = out.size();
            out += "  ";
        }
    }
}

void AppendValue(std::string& out, const kov::RegistryValue& value) {
    const std::size_t lineStart = out.size();
    if (value.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, value.name);
    }
    out += '=';
    const std::string_view raw(reinterpret_cast<const char*>(value.data.data()), value.data.size());
    // The short forms are used only when they reproduce the data exactly. A REG_SZ without its
    // final NUL, or a REG_DWORD that is not 4 bytes long, goes out as hex with its type number.
    if (value.type == REG_SZ && IsPlainString(value.data)) {
        AppendQuoted(out, raw.substr(0, raw.size() - 1));
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        char number[16];
        // Puts the bytes back together lowest first, so 02 01 00 00 gives dword:00000102. The top
        // byte is made unsigned before the shift, since 80 shifted by 24 bits does not fit in an
        // int.
        const DWORD v = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                        static_cast<DWORD>(value.data[3]) << 24;
        std::snprintf(number, sizeof(number), "dword:%08x", v);
        out += number;
    } else {
        char prefix[24];
        if (value.type == REG_BINARY) {
            std::snprintf(prefix, sizeof(prefix), "hex:");
        } else {
            std::snprintf(prefix, sizeof(prefix), "hex(%x):", value.type);
        }
        out += prefix;
        // Must name the same types as the test in ReadHexData, or strings would be widened here
        // and not narrowed again on reading.
        const bool wide =
            value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ;
        AppendHex(out, wide ? Cp1252::ToUtf16Le(raw) : std::string(raw), lineStart);
    }
    out += kLineEnd;
}

// sectionName is the full path shown in the brackets, extended by one name at each level. Without
// writeSection the key's own values are left out too, but its subkeys are still written.
void AppendKey(std::string& out, const RegistryKey& key, const std::string& sectionName,
               bool writeSection) {
    if (writeSection) {
        out += '[';
        out += sectionName;
        out += ']';
        out += kLineEnd;
        for (const kov::RegistryValue& value : key.Values()) {
            AppendValue(out, value);
        }
        out += kLineEnd;
    }
    // Subkeys get a section even when they hold no values, as an empty key would otherwise be lost
    // on reading. A parent's section comes before those of its children.
    for (const RegistryKey* sub : key.SubKeys()) {
        AppendKey(out, *sub, sectionName + '\\' + sub->Name(), true);
    }
}

// The version 5 header goes with the UTF-16LE hex that AppendValue writes; under the REGEDIT4
// header those bytes would be read back as 8-bit text.
std::string FileStart() {
    std::string out(kov::RegFileFormat::kHeader);
    out += kLineEnd;
    out += kLineEnd;
    return out;
}

} // namespace

namespace kov {

std::optional<RegParseError> RegFileFormat::Apply(std::string_view fileBytes, RegistryKey& top) {
    return Parser(top).Run(fileBytes);
}

std::string RegFileFormat::Serialize(const RegistryKey& top) {
    std::string out = FileStart();
    // Only the stored roots are written, in the order of that list; a root absent from the tree is
    // passed over.
    for (const std::string& rootName : RegistryPath::StoredRoots()) {
        if (const RegistryKey* root = top.FindSubKey(rootName)) {
            // Roots are always there; a section of their own only when they hold values.
            AppendKey(out, *root, root->Name(), !root->Values().empty());
        }
    }
    return out;
}

std::string RegFileFormat::SerializeSubtree(const RegistryKey& key,
                                            const std::string& sectionName) {
    std::string out = FileStart();
    // The given name is used as it stands: with A\B, a subkey C is written as [A\B\C]. The section
    // is written even when the key holds no values.
    AppendKey(out, key, sectionName, true);
    return out;
}

} // namespace kov
