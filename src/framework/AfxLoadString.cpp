#include "framework/AfxLoadString.h"

#include "framework/CModuleState.h"
#include "winuser.h"

#include <vector>

std::string AfxLoadString(UINT id) {
    // LoadStringA cuts a string to the buffer: grow until it no longer fills it.
    std::vector<char> buffer(256);
    for (;;) {
        const int length = ::LoadStringA(AfxGetResourceHandle(), id, buffer.data(),
                                         static_cast<int>(buffer.size()));
        if (static_cast<std::size_t>(length) + 1 < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}
