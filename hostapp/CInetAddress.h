// What an internet channel's address tells its server about the user: the disc, user and maker
// identifiers that the channel fills into the placeholders &DISCID=%s, &USERID=%s and &OEM=%s.
// The host shows which of them an address carried, and whether they were filled.
#pragma once

#include <optional>
#include <string>

class CInetAddress {
public:
    explicit CInetAddress(const std::string& address);

    const std::string& Address() const { return m_address; }
    // The value of each identifier's query parameter: nothing when the address has none, the
    // empty string when it is there without a value.
    const std::optional<std::string>& DiscId() const { return m_discId; }
    const std::optional<std::string>& UserId() const { return m_userId; }
    const std::optional<std::string>& MakerId() const { return m_makerId; }

    // "DISCID=HL0001 USERID=(empty) OEM=(none)": each identifier, its value, "(empty)" or
    // "(none)" when the address lacks it.
    std::string Summary() const;

private:
    std::string m_address;
    std::optional<std::string> m_discId;
    std::optional<std::string> m_userId;
    std::optional<std::string> m_makerId;
};
