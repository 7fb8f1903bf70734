// Small helpers for the channel's calls on the host's objects.
#pragma once

#include "kov/ComPtr.h"
#include "oleauto.h"
#include "unknwn.h"

#include <string>

namespace channel {

// The interface the object hands back for the query, holding the reference it came with, or
// null. Any success code counts (S_FALSE too, so that its reference is released as well); on a
// failure the out-pointer is not trusted, whatever the object left in it.
template <typename Interface>
kov::ComPtr<Interface> QueryHostInterface(IUnknown* object, REFIID iid, HRESULT* result = nullptr) {
    kov::ComPtr<Interface> found;
    void* raw = nullptr;
    const HRESULT hr = object != nullptr ? object->QueryInterface(iid, &raw) : E_POINTER;
    if (result != nullptr) {
        *result = hr;
    }
    if (SUCCEEDED(hr) && raw != nullptr) {
        found.Attach(static_cast<Interface*>(raw));
    }
    return found;
}

// A new automation string of the 8-bit text (code page), for a host call that takes it over;
// null when memory runs out.
BSTR NewAutomationString(const std::string& text);

} // namespace channel
