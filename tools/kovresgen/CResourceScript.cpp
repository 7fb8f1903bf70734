/*
 * Compiles a line-based script into a list of binary resources. Each line is split into tokens and
 * handed to a ScriptReader, which keeps the resources made so far and the dialog still open, if
 * there is one. Bitmaps are read from their files and converted at once, while a dialog gathers
 * its static texts and becomes a resource at its "end" line. The first fault stops the work, and
 * no partial list is returned.
 */
#include "CResourceScript.h"

#include "CDialogTemplate.h"
#include "CPixelMap.h"
#include "kov/kovresources.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

constexpr unsigned kBitmapType = 2;
constexpr unsigned kDialogType = 5;

// quoted is kept because the content alone cannot tell a text from a word: "12" in quotes is a
// text and is refused where a number is wanted.
struct Token {
    std::string text;
    bool quoted;
};

// Words separated by blanks, or ASCII texts in double quotes; nothing for a text left open or
// holding other bytes.
std::optional<std::vector<Token>> Tokens(const std::string& line) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        // The carriage return counts as a blank, so scripts with Windows line ends read the same.
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
            ++at;
        } else if (line[at] == '"') {
            // There is no escape character, so a text cannot contain a double quote. Two quotes in
            // a row give an empty text.
            const std::size_t end = line.find('"', at + 1);
            if (end == std::string::npos) {
                return std::nullopt;
            }
            const std::string text = line.substr(at + 1, end - at - 1);
            for (char c : text) {
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
                    return std::nullopt;
                }
            }
            tokens.push_back({text, true});
            at = end + 1;
        } else {
            // A quote ends a word as a blank does, so 8"Arial" gives two tokens. An unquoted token
            // is never empty, because the scan starts on a character that belongs to it.
            const std::size_t end = line.find_first_of(" \t\r\"", at);
            tokens.push_back({line.substr(at, end - at), false});
            at = end == std::string::npos ? line.size() : end;
        }
    }
    return tokens;
}

// Accepts a whole unquoted word from 0 to 32767, which fits the signed 16-bit fields of a dialog
// template. Comparing stop with end refuses "12x", and the sign is tested because from_chars
// accepts a minus.
std::optional<int> Number(const Token& token) {
    int value = 0;
    const char* end = token.text.data() + token.text.size();
    const auto [stop, fault] = std::from_chars(token.text.data(), end, value);
    if (token.quoted || fault != std::errc() || stop != end || value < 0 || value > 0x7FFF) {
        return std::nullopt;
    }
    return value;
}

// A number or a symbol-safe name.
std::optional<std::string> NamePart(const Token& token) {
    if (token.quoted) {
        return std::nullopt;
    }
    if (const std::optional<int> number = Number(token)) {
        return kov::ResourceSymbolPart(static_cast<std::uintptr_t>(*number), {}, true);
    }
    // A word that starts with a digit but is not a valid number, such as 12ab or 40000, is refused
    // here and not taken for a name.
    if (token.text.empty() || (token.text[0] >= '0' && token.text[0] <= '9')) {
        return std::nullopt;
    }
    return kov::ResourceSymbolPart(0, token.text, false);
}

bool ReadFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Takes the lines in script order. m_dialog doubles as the mode: while it is set only "static" and
// "end" are accepted, so dialogs cannot nest and a bitmap cannot stand inside one.
class ScriptReader {
public:
    ScriptReader(std::string folder) : m_folder(std::move(folder)) {}

    // One line's work; false with the reason in *why.
    bool Line(const std::vector<Token>& tokens, std::string* why) {
        // The caller must not pass an empty line, since the first token is read unchecked.
        const std::string& word = tokens[0].text;
        if (m_dialog) {
            if (word == "static") {
                return StaticText(tokens, why);
            }
            if (word == "end" && tokens.size() == 1) {
                // The dialog is serialised only now, when all its texts are known, so it takes its
                // place in the list by its closing line. The reset returns the reader to the outer
                // mode.
                m_resources.push_back({kDialogType, m_dialogName, m_dialog->Resource()});
                m_dialog.reset();
                return true;
            }
            *why = "a dialog holds \"static\" lines and ends with \"end\"";
            return false;
        }
        if (word == "bitmap") {
            return Bitmap(tokens, why);
        }
        if (word == "dialog") {
            return Dialog(tokens, why);
        }
        *why = "a line starts with \"bitmap\" or \"dialog\"";
        return false;
    }

    // To be called once, after the last line: it moves the list out of the reader. A dialog still
    // open makes the whole script fail.
    std::optional<std::vector<CResourceScript::Resource>> Finish(std::string* why) {
        if (m_dialog) {
            *why = "the last dialog has no \"end\"";
            return std::nullopt;
        }
        return std::move(m_resources);
    }

private:
    bool Bitmap(const std::vector<Token>& tokens, std::string* why) {
        // The count is checked before any token is indexed; a wrong count and a bad name both
        // leave name empty and share one message.
        std::optional<std::string> name = tokens.size() == 3 ? NamePart(tokens[1]) : std::nullopt;
        if (!name) {
            *why = "a bitmap line is \"bitmap <name> <pixel map file>\"";
            return false;
        }
        std::string text;
        // The file name may be quoted or not, so a name with blanks can be written in quotes.
        const std::string path = m_folder + "/" + tokens[2].text;
        if (!ReadFile(path, text)) {
            *why = "cannot read " + path;
            return false;
        }
        std::string fault;
        const std::optional<CPixelMap> map = CPixelMap::Parse(text, &fault);
        if (!map) {
            *why = tokens[2].text + ", " + fault;
            return false;
        }
        m_resources.push_back({kBitmapType, *name, map->BitmapResource()});
        return true;
    }

    bool Dialog(const std::vector<Token>& tokens, std::string* why) {
        std::optional<std::string> name = tokens.size() == 6 ? NamePart(tokens[1]) : std::nullopt;
        // Testing name first also protects the indexing, because name is empty whenever there are
        // not six tokens.
        const std::optional<int> cx = name ? Number(tokens[2]) : std::nullopt;
        const std::optional<int> cy = name ? Number(tokens[3]) : std::nullopt;
        const std::optional<int> points = name ? Number(tokens[4]) : std::nullopt;
        if (!cx || !cy || !points || !tokens[5].quoted) {
            *why = "a dialog line is \"dialog <name> <width> <height> <font size> \\\"<font>\\\"\"";
            return false;
        }
        m_dialogName = *name;
        m_dialog = std::make_unique<CDialogTemplate>(*cx, *cy, *points, tokens[5].text);
        return true;
    }

    bool StaticText(const std::vector<Token>& tokens, std::string* why) {
        std::optional<int> values[4];
        // ok starts with the token count, so the loop does not index a short line, and it stops at
        // the first value that is not a number.
        bool ok = tokens.size() == 6 && tokens[5].quoted;
        for (int i = 0; ok && i < 4; ++i) {
            values[i] = Number(tokens[static_cast<std::size_t>(i) + 1]);
            ok = values[i].has_value();
        }
        if (!ok) {
            *why = "a static line is \"static <left> <top> <width> <height> \\\"<text>\\\"\"";
            return false;
        }
        // m_dialog is set here, because Line calls this method only while a dialog is open.
        m_dialog->AddStaticText({*values[0], *values[1], *values[2], *values[3], tokens[5].text});
        return true;
    }

    std::string m_folder;
    std::vector<CResourceScript::Resource> m_resources;
    std::unique_ptr<CDialogTemplate> m_dialog;
    std::string m_dialogName;
};

} // namespace

// Splits the text into lines by hand, the last one with or without a newline, and numbers every
// line, skipped ones included. scriptName serves only for messages; folder is where the pixel maps
// are read from.
std::optional<std::vector<CResourceScript::Resource>>
CResourceScript::Parse(const std::string& text, const std::string& scriptName,
                       const std::string& folder, std::string* error) {
    ScriptReader reader(folder);
    std::size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        ++number;
        const std::optional<std::vector<Token>> tokens = Tokens(line);
        std::string why;
        if (!tokens) {
            why = "a text is ASCII in double quotes";
        } else if (tokens->empty() || (!(*tokens)[0].quoted && (*tokens)[0].text[0] == '#')) {
            // Skips blank lines and comments, inside a dialog too. A # counts only at the start of
            // the first unquoted word; later in a line it is an ordinary character.
            continue;
        } else {
            // The result is not needed: whenever Line returns false it has also filled why.
            reader.Line(*tokens, &why);
        }
        if (!why.empty()) {
            *error = scriptName + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
    }
    std::string why;
    // An unclosed dialog shows only after the last line, so its message carries the script's name
    // without a line number.
    std::optional<std::vector<Resource>> resources = reader.Finish(&why);
    if (!resources) {
        *error = scriptName + ": " + why;
    }
    return resources;
}
