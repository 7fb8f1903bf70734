/*
 * Decides once, at construction, whether a banner string is a picture or plain text; afterwards a
 * null m_picture means text, for the destructor and the description alike.
 */
#include "CBanner.h"

#include "CHostLog.h"
#include "kov/kovplatform.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>

CBanner::CBanner(const std::string& banner) : m_text(banner) {
    const std::optional<std::string> file = kov::DosToUnixPath(banner);
    std::error_code ec;
    if (!file || !std::filesystem::is_regular_file(*file, ec)) {
        return;
    }
    // A file that gdk-pixbuf cannot decode gives null, and the banner stays text.
    m_picture = gdk_pixbuf_new_from_file(file->c_str(), nullptr);
    if (m_picture != nullptr) {
        m_file = *file;
    }
}

CBanner::~CBanner() {
    if (m_picture != nullptr) {
        g_object_unref(m_picture);
    }
}

std::string CBanner::Description() const {
    if (m_picture == nullptr) {
        return "text " + CHostLog::Quote(m_text);
    }
    return "picture " + m_file + " " + std::to_string(gdk_pixbuf_get_width(m_picture)) + "x" +
           std::to_string(gdk_pixbuf_get_height(m_picture));
}
