/*
 * Finds and loads the web engine's library on the first request for a control, then makes controls
 * through the one factory function found in it. CreateControl runs Load a single time, and Load
 * takes the file's place from PluginPath.
 */
#include "platform/web/WebEnginePlugin.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

namespace kov::detail {

WebBrowserControl* WebEnginePlugin::CreateControl() {
    // The static keeps a null result too, so a failed load is neither tried again nor reported
    // twice.
    static const CreateControlFunction create = Load();
    return create != nullptr ? create() : nullptr;
}

WebEnginePlugin::CreateControlFunction WebEnginePlugin::Load() {
    const std::string path = PluginPath();
    // Never closed: the engine keeps threads and process-wide state once it has started.
    void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        // The loader's reason names the file.
        std::fprintf(stderr, "kovplatform: no web control: cannot load the web engine: %s\n",
                     dlerror());
        return nullptr;
    }
    void* create = dlsym(plugin, kCreateControlSymbol);
    if (create == nullptr) {
        std::fprintf(stderr, "kovplatform: no web control: %s has no %s\n", path.c_str(),
                     kCreateControlSymbol);
        return nullptr;
    }
    return reinterpret_cast<CreateControlFunction>(create);
}

std::string WebEnginePlugin::PluginPath() {
    Dl_info info{};
    // Given an address inside this library, dladdr names the file it was loaded from, and the
    // plugin is looked for in that folder.
    if (dladdr(reinterpret_cast<void*>(&WebEnginePlugin::CreateControl), &info) == 0 ||
        info.dli_fname == nullptr) {
        return kFileName; // the loader's search path
    }
    return (std::filesystem::path(info.dli_fname).parent_path() / kFileName).string();
}

} // namespace kov::detail
