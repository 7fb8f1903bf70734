/*
 * Takes the three identifiers out of the address once, in the constructor, and keeps each as an
 * optional, so that absent and empty stay different. Summary reads those stored values, while
 * IsWebAddress looks only at the start of the address. Values stay as written, without
 * percent-decoding.
 */
#include "CInetAddress.h"

#include <strings.h>

#include <string>

namespace {

// The value of the first parameter of that name (case-blind) in the query, which runs from the
// first "?" to the first "#". Parameters are split at "&".
std::optional<std::string> QueryValue(const std::string& address, const char* name) {
    const std::size_t question = address.find('?');
    if (question == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = address.find('#', question);
    const std::string query = address.substr(
        question + 1, end == std::string::npos ? std::string::npos : end - question - 1);
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t stop = query.find('&', start);
        if (stop == std::string::npos) {
            stop = query.size();
        }
        const std::string parameter = query.substr(start, stop - start);
        const std::size_t equals = parameter.find('=');
        // Without "=" the whole parameter is the key, so a bare "DISCID" counts as present but
        // empty.
        const std::string key = parameter.substr(0, equals);
        if (strcasecmp(key.c_str(), name) == 0) {
            return equals == std::string::npos ? std::string() : parameter.substr(equals + 1);
        }
        // After the last parameter this is one past the query's size, which ends the loop.
        start = stop + 1;
    }
    return std::nullopt;
}

std::string Shown(const char* name, const std::optional<std::string>& value) {
    return std::string(name) + "=" + (!value ? "(none)" : value->empty() ? "(empty)" : *value);
}

} // namespace

CInetAddress::CInetAddress(const std::string& address)
    : m_address(address), m_discId(QueryValue(address, "DISCID")),
      m_userId(QueryValue(address, "USERID")), m_makerId(QueryValue(address, "OEM")) {}

std::string CInetAddress::Summary() const {
    return Shown("DISCID", m_discId) + " " + Shown("USERID", m_userId) + " " +
           Shown("OEM", m_makerId);
}

bool CInetAddress::IsWebAddress() const {
    for (const char* scheme : {"http://", "https://"}) {
        const std::size_t length = std::char_traits<char>::length(scheme);
        // A scheme with nothing after it is refused.
        if (m_address.size() > length && strncasecmp(m_address.c_str(), scheme, length) == 0) {
            return true;
        }
    }
    return false;
}
