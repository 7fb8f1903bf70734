/*
 * Turns a state block into a two-line text and back, and moves that text to and from disk. Save
 * formats the block and hands the whole text to a single replacing call. Load reads the file up to
 * a cap and leaves the judging of its content to Parse, whose reason for a refusal travels back in
 * Loaded.
 */
#include "CChannelStateFile.h"

#include "kov/HexDigit.h"
#include "kov/kovplatform.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace {

constexpr char kHeader[] = "kovhost channel state\n";
constexpr char kBytesKey[] = "bytes ";

} // namespace

std::string CChannelStateFile::DefaultPath() {
    return kov::PrefixPath() + "/kovhost/channel.state";
}

std::string CChannelStateFile::Format(const std::vector<unsigned char>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = std::string(kHeader) + kBytesKey;
    for (const unsigned char byte : bytes) {
        // High half first: 0x2a gives '2' (0x2a >> 4) and then 'a' (0x2a & 0x0F). Parse reverses
        // it as 2 * 16 + 10 = 42.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text + "\n";
}

std::optional<std::vector<unsigned char>> CChannelStateFile::Parse(const std::string& text,
                                                                   std::string* problem) {
    const std::string start = std::string(kHeader) + kBytesKey;
    if (text.rfind(start, 0) != 0) {
        *problem = "it does not begin with the state header";
        return std::nullopt;
    }
    if (text.empty() || text.back() != '\n') {
        *problem = "its bytes line is cut off";
        return std::nullopt;
    }
    // The text begins with start, which ends in a space, and its last character is a newline, so
    // it is at least one longer than start and the length cannot wrap. An empty block leaves no
    // digits and parses to an empty vector, not to nullopt.
    const std::string digits = text.substr(start.size(), text.size() - start.size() - 1);
    if (digits.size() % 2 != 0) {
        *problem = "its bytes line has an odd number of digits";
        return std::nullopt;
    }
    if (digits.size() / 2 > kMaxBytes) {
        *problem = "its block is longer than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = kov::HexDigitValue(digits[i]);
        const int low = kov::HexDigitValue(digits[i + 1]);
        if (high < 0 || low < 0) {
            *problem = "its bytes line holds something other than hexadecimal digits";
            return std::nullopt;
        }
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return bytes;
}

CChannelStateFile::Loaded CChannelStateFile::Load() const {
    std::error_code ec;
    if (!std::filesystem::exists(m_path, ec)) {
        return {};
    }
    const int fd = kov::OpenRegularFile(m_path);
    if (fd < 0) {
        return {std::nullopt, std::string("it cannot be read: ") + std::strerror(errno)};
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        // Far past any block the file can hold: no need to read on.
        if (text.size() > 4 * kMaxBytes) {
            break;
        }
    }
    close(fd);
    Loaded loaded;
    // A text cut at the cap has over 16384 characters, while Parse accepts at most 8192 digits
    // after the header, so a partial read cannot pass for a whole block.
    loaded.bytes = Parse(text, &loaded.problem);
    return loaded;
}

bool CChannelStateFile::Save(const std::vector<unsigned char>& bytes, std::string* error) const {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
    if (!kov::ReplaceFileContents(m_path, Format(bytes), 0644)) {
        *error = "cannot write " + m_path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
