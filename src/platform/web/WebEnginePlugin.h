// The web engine's plugin: libkovwebkit.so, beside libkovplatform.so, holds the web control on
// WebKitGTK. It is loaded when the first web control is made on the GTK backend, so that a
// program that never shows a page does not map the engine and its libraries (most of a small
// program's memory, and of its start-up).
#pragma once

#include "platform/web/WebBrowserControl.h"

#include <string>

namespace kov::detail {

class WebEnginePlugin {
public:
    using CreateControlFunction = WebBrowserControl* (*)();
    static constexpr char kFileName[] = "libkovwebkit.so";
    // What the plugin exports: makes a control that has no window yet.
    static constexpr char kCreateControlSymbol[] = "KovCreateWebKitBrowserControl";

    // A new control of the engine; null when the plugin cannot be loaded, which is said once on
    // stderr.
    static WebBrowserControl* CreateControl();

private:
    // The plugin's factory, or null (after saying why).
    static CreateControlFunction Load();
    // The plugin's file in the folder that libkovplatform.so was loaded from.
    static std::string PluginPath();
};

} // namespace kov::detail
