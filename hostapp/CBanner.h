// The banner the channel asks the host to show: the string of the disc's entry, which names a
// bitmap file (a DOS path, found without regard to case as the platform finds files) or is a
// text to show as it is.
#pragma once

#include <string>

using GdkPixbuf = struct _GdkPixbuf;

class CBanner {
public:
    // Loads the picture when the string names an image file that gdk-pixbuf reads.
    explicit CBanner(const std::string& banner);
    ~CBanner();
    CBanner(const CBanner&) = delete;
    CBanner& operator=(const CBanner&) = delete;

    // The picture (owned by the banner), or null: then the banner is its text.
    GdkPixbuf* Picture() const { return m_picture; }
    const std::string& Text() const { return m_text; }
    // For the log: picture FILE WIDTHxHEIGHT, or text "TEXT".
    std::string Description() const;

private:
    std::string m_text;
    std::string m_file; // the Unix path of the picture
    GdkPixbuf* m_picture = nullptr;
};
