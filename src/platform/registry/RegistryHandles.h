// The table of opened registry keys. A handle names a key by its path, not by a place in memory,
// so it stays valid while the file is re-read, and a closed handle is simply unknown.
#pragma once

#include "platform/registry/RegistryPath.h"
#include "winreg.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace kov {

struct OpenKey {
    KeyPath path;
    REGSAM access = 0;
    // A predefined key: it always exists, even when nothing is stored below it yet.
    bool isRoot = false;
};

class RegistryHandles {
public:
    static RegistryHandles& Instance();

    HKEY Add(OpenKey key);
    // The key behind a handle (the predefined keys included), nullopt for an unknown handle.
    std::optional<OpenKey> Find(HKEY handle) const;
    // False for an unknown handle; closing a predefined key is allowed and does nothing.
    bool Remove(HKEY handle);
    // Forgets every opened key; their handles become unknown.
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, OpenKey> m_keys;
    // Never reused, so a stale handle cannot reach a key opened later. Starts far from 0 and
    // below the predefined keys.
    std::uintptr_t m_next = 0x1000;
};

} // namespace kov
