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

    // Whether the address is a web address (http: or https:, case-blind, with "//" after the
    // scheme). Only those go to the desktop's browser: a page's address with another scheme
    // (file:, a desktop entry, a program's own scheme) would otherwise make the desktop open or
    // run whatever that scheme's handler does with it.
    bool IsWebAddress() const;

private:
    std::string m_address;
    std::optional<std::string> m_discId;
    std::optional<std::string> m_userId;
    std::optional<std::string> m_makerId;
};
