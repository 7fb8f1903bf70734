// How much of a picture shows a colour, for tests that check what a video frame shows.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>

namespace kovtest {

// The share of a picture's pixels that show a colour (each channel within a small distance:
// the demo discs' pictures are compressed).
inline double ColourShare(GdkPixbuf* picture, const guchar (&colour)[3]) {
    constexpr int kDistance = 30;
    const int width = gdk_pixbuf_get_width(picture);
    const int height = gdk_pixbuf_get_height(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    long matching = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            matching += std::abs(p[0] - colour[0]) <= kDistance &&
                        std::abs(p[1] - colour[1]) <= kDistance &&
                        std::abs(p[2] - colour[2]) <= kDistance;
        }
    }
    return static_cast<double>(matching) / (static_cast<double>(width) * height);
}

} // namespace kovtest
