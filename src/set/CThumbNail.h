// The display record of one title entry of a set: name, disc label, page, ver and banner.
#pragma once

#include "set/KovExport.h"

#include <string>

class KOV_EXPORT CThumbNail {
public:
    std::string name;
    std::string label;
    std::string html;
    std::string ver;
    std::string banner;

    void Empty() {
        name.clear();
        label.clear();
        html.clear();
        ver.clear();
        banner.clear();
    }
};
