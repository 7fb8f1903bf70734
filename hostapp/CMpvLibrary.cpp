/*
 * Loads libmpv at run time and fills the table of function pointers through which mpv is called.
 * Get runs Open once and hands out the table only if every lookup succeeded, so a caller with a
 * non-null result needs no check of single pointers.
 */
#include "CMpvLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace {

// The library's file as the dynamic loader knows it: its major version is the client API's.
std::string LibraryName() {
    // The major number is in the upper 16 bits: a version of 0x20001 gives "libmpv.so.2".
    return "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
}

} // namespace

const CMpvLibrary* CMpvLibrary::Get(std::string* problem) {
    static std::string failure;
    // The initialiser of a function's static runs once, even with several threads calling. A
    // failed open is therefore remembered, not tried again, and its reason stays in failure.
    static const CMpvLibrary* const library = [] {
        static CMpvLibrary opened;
        return opened.Open(&failure) ? &opened : nullptr;
    }();
    if (library == nullptr) {
        *problem = failure;
    }
    return library;
}

bool CMpvLibrary::Open(std::string* problem) {
    const std::string name = LibraryName();
    // Never closed: mpv's threads and the callbacks they call may outlive any one player.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // Read once into a variable, because dlerror clears the message it returns.
        const char* why = dlerror();
        *problem = "cannot open " + name + ": " + (why != nullptr ? why : "unknown error");
        return false;
    }
    std::string missing;
    // The pointer's own type supplies the cast. A failed lookup does not stop the others, and only
    // the first missing name is kept for the message.
    const auto find = [&](const char* symbol, auto* function) {
        *function =
            reinterpret_cast<std::remove_pointer_t<decltype(function)>>(dlsym(library, symbol));
        if (*function == nullptr && missing.empty()) {
            missing = symbol;
        }
    };
    find("mpv_create", &create);
    find("mpv_initialize", &initialize);
    find("mpv_terminate_destroy", &terminate_destroy);
    find("mpv_set_option_string", &set_option_string);
    find("mpv_set_property_string", &set_property_string);
    find("mpv_get_property", &get_property);
    find("mpv_get_property_string", &get_property_string);
    find("mpv_free", &free);
    find("mpv_command", &command);
    find("mpv_wait_event", &wait_event);
    find("mpv_set_wakeup_callback", &set_wakeup_callback);
    find("mpv_error_string", &error_string);
    find("mpv_stream_cb_add_ro", &stream_cb_add_ro);
    find("mpv_render_context_create", &render_context_create);
    find("mpv_render_context_free", &render_context_free);
    find("mpv_render_context_render", &render_context_render);
    find("mpv_render_context_update", &render_context_update);
    find("mpv_render_context_set_update_callback", &render_context_set_update_callback);
    if (!missing.empty()) {
        *problem = name + " has no " + missing;
        return false;
    }
    return true;
}
