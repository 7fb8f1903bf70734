/*
 * Keeps a list of write-protected key paths and answers questions about it by comparing paths name
 * by name. Covers looks upwards from a path and DeniedBelow looks downwards, both through
 * IsAtOrBelow. The tree is never consulted, so callers check whether a key exists.
 */
#include "platform/registry/RegistryWriteDenials.h"

#include "platform/registry/RegistryText.h"

namespace kov {

RegistryWriteDenials& RegistryWriteDenials::Instance() {
    static RegistryWriteDenials denials;
    return denials;
}

void RegistryWriteDenials::Add(KeyPath path) {
    std::lock_guard lock(m_mutex);
    m_denied.push_back(std::move(path));
}

void RegistryWriteDenials::Clear() {
    std::lock_guard lock(m_mutex);
    m_denied.clear();
}

bool RegistryWriteDenials::Covers(const KeyPath& path) const {
    std::lock_guard lock(m_mutex);
    for (const KeyPath& denied : m_denied) {
        if (IsAtOrBelow(path, denied)) {
            return true;
        }
    }
    return false;
}

std::vector<KeyPath> RegistryWriteDenials::DeniedBelow(const KeyPath& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<KeyPath> below;
    for (const KeyPath& denied : m_denied) {
        // The size test leaves out path itself, which Covers reports.
        if (denied.size() > path.size() && IsAtOrBelow(denied, path)) {
            below.push_back(denied);
        }
    }
    return below;
}

bool RegistryWriteDenials::IsAtOrBelow(const KeyPath& path, const KeyPath& ancestor) {
    if (path.size() < ancestor.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ancestor.size(); ++i) {
        // Whole names are compared, so a denial on {A, Foo} covers {a, foo, Bar} but not {A,
        // FooBar}. An empty ancestor would cover every path.
        if (RegistryText::FoldCase(path[i]) != RegistryText::FoldCase(ancestor[i])) {
            return false;
        }
    }
    return true;
}

} // namespace kov
