/*
 * Picks a paper size by name, with A4 as the fallback.
 */
#include "platform/gdi/PaperSize.h"

#include <strings.h>

namespace kov {

PaperSize PaperSize::FromName(const std::string& name) {
    return strcasecmp(name.c_str(), "letter") == 0 ? Letter() : A4();
}

} // namespace kov
