/*
 * Stores each line in memory with a mark for whether a script wrote it, and also writes it out as
 * UTF-8 when an output is open. Both write methods end in Emit, and Contains searches only the
 * stored lines, so a script can wait for text even when the log goes nowhere.
 */
#include "CHostLog.h"
#include "Cp1252Text.h"

#include <cerrno>
#include <cstring>

CHostLog::~CHostLog() {
    // Set only after fopen has succeeded, so standard output is left open here.
    if (m_ownsOut) {
        std::fclose(m_out);
    }
}

bool CHostLog::Open(const std::string& target, std::string* error) {
    if (target.empty()) {
        return true;
    }
    if (target == "-") {
        m_out = stdout;
        return true;
    }
    m_out = std::fopen(target.c_str(), "w");
    if (m_out == nullptr) {
        *error = "cannot write the log " + target + ": " + std::strerror(errno);
        return false;
    }
    m_ownsOut = true;
    return true;
}

void CHostLog::Write(const std::string& line) {
    Emit(line, false);
}

void CHostLog::WriteScript(const std::string& line) {
    Emit("script " + line, true);
}

void CHostLog::Emit(const std::string& text, bool fromScript) {
    m_lines.push_back(Line{text, fromScript});
    if (m_out != nullptr) {
        const std::string utf8 = Cp1252ToUtf8(text);
        std::fprintf(m_out, "%s\n", utf8.c_str());
        // Whoever follows the log (a test, a developer's tail) sees each line when it happens.
        std::fflush(m_out);
    }
}

bool CHostLog::Contains(std::size_t from, const std::string& text) const {
    for (std::size_t i = from; i < m_lines.size(); ++i) {
        if (!m_lines[i].fromScript && m_lines[i].text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string CHostLog::Quote(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // As a signed char, a byte from 0x80 up would be negative and be escaped like a control
        // character; this way it passes unchanged, while a tab becomes \x09.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"') {
            quoted += "\\\"";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}
