// The component speaks 8-bit Windows-1252; GTK, the log and the desktop speak UTF-8.
#pragma once

#include <glib.h>

#include <string>

// The text in UTF-8; the text as it came when it cannot be converted.
inline std::string Cp1252ToUtf8(const std::string& text) {
    gchar* converted = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8",
                                 "WINDOWS-1252", nullptr, nullptr, nullptr);
    if (converted == nullptr) {
        return text;
    }
    std::string result = converted;
    g_free(converted);
    return result;
}
