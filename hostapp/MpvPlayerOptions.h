// How the host sets up its video player (CMpvPlayer).
#pragma once

#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

struct MpvPlayerOptions {
    // The Unix path of the disc in the channel's CD drive (a device, a disc folder or an ISO
    // image), asked when the DVD is opened; nothing when the drive is empty.
    std::function<std::optional<std::string>()> dvdDevice;
    // A GtkOverlay of the host window that the video is shown in; null: no video output.
    GtkWidget* videoParent = nullptr;
    // Makes PlayTitle and PlayChapter throw a CINException, to show the error report path.
    bool throwOnPlay = false;
    // Receives one line per call of the channel and per event of the player.
    std::function<void(const std::string&)> log;
    // How long OpenMedia waits for the media to load before it gives up.
    int openTimeoutMs = 10000;
};
