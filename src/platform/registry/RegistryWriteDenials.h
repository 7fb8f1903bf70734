// The keys this process may read but not change, as if their security granted it only reading.
// Each denial covers a key and everything below it, whether the key exists yet or not.
#pragma once

#include "platform/registry/RegistryPath.h"

#include <mutex>
#include <vector>

namespace kov {

class RegistryWriteDenials {
public:
    static RegistryWriteDenials& Instance();

    void Add(KeyPath path);
    void Clear();

    // Whether path is a denied key or lies below one.
    bool Covers(const KeyPath& path) const;
    // The denied keys strictly below path, which removing path would remove with it.
    std::vector<KeyPath> DeniedBelow(const KeyPath& path) const;

private:
    static bool IsAtOrBelow(const KeyPath& path, const KeyPath& ancestor);

    mutable std::mutex m_mutex;
    std::vector<KeyPath> m_denied;
};

} // namespace kov
