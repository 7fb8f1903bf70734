// libmpv, opened the first time the player needs it instead of being linked into kovhost.
// Linked, its hundred-odd libraries (the codecs, the audio and video outputs...) are loaded and
// bound before main, which holds back the start, and with it the channel's first page, by
// about 90 ms; most runs of a host play nothing for a good while, or never.
//
// The library is opened once per process and stays (mpv's threads may outlive a player);
// every mpv function the host calls goes through the pointers here.
#pragma once

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <string>

class CMpvLibrary {
public:
    // The library, opened on the first call. Null when it cannot be opened or lacks one of the
    // functions; *problem then says why (and says it again on every later call).
    static const CMpvLibrary* Get(std::string* problem);

    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_set_property_string) set_property_string = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_get_property_string) get_property_string = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_stream_cb_add_ro) stream_cb_add_ro = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback =
        nullptr;

private:
    CMpvLibrary() = default;
    // Opens the library and finds its functions; false, with the reason, when it cannot.
    bool Open(std::string* problem);
};
