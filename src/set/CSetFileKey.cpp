#include "set/CSetFileKey.h"

#include <algorithm>

namespace {

unsigned char Scrambled(char c, std::size_t position) {
    return static_cast<unsigned char>(static_cast<unsigned char>(c) ^
                                      SetFileKeyAt(static_cast<int>(position)));
}

char Unscrambled(unsigned char byte, std::size_t position) {
    return static_cast<char>(byte ^ SetFileKeyAt(static_cast<int>(position)));
}

bool HeadsNoLine(std::string_view key) {
    return key.empty() || key.front() == '[' ||
           key.size() + 1 > static_cast<std::size_t>(SET_FILE_LINE_LIMIT) ||
           key.find_first_of(std::string_view("=\n\0", 3)) != std::string_view::npos;
}

} // namespace

CSetFileKey::CSetFileKey(std::string_view key) {
    if (HeadsNoLine(key)) {
        return;
    }
    m_length = key.size() + 1;
    for (std::size_t j = 0; j < key.size(); ++j) {
        m_scrambled[j] = Scrambled(key[j], j);
    }
    m_scrambled[key.size()] = Scrambled('=', key.size());
    unsigned char mask[sizeof(m_headMask)] = {};
    std::fill_n(mask, std::min(m_length, sizeof(mask)), 0xFF);
    std::memcpy(&m_headMask, mask, sizeof(mask));
    std::memcpy(&m_head, m_scrambled, sizeof(m_head));
    m_head &= m_headMask;
}

std::string_view CSetFileKey::ValueOf(const CSetFileImage& image, const CSetFileLines::Line& line,
                                      char* buffer) const {
    const unsigned char* bytes = image.Data() + line.offset;
    std::size_t length = 0;
    for (std::size_t j = m_length; j < line.length; ++j) {
        buffer[length++] = Unscrambled(bytes[j], j);
    }
    const char* end = std::find(buffer, buffer + length, '\0');
    return {buffer, static_cast<std::size_t>(end - buffer)};
}

bool CSetFileKey::HasEmptyValue(const CSetFileImage& image, const CSetFileLines::Line& line) const {
    return line.length == m_length ||
           Unscrambled(image.Data()[line.offset + m_length], m_length) == '\0';
}
