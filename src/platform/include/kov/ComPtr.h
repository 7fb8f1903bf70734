// An owning pointer to a COM interface: it holds one reference and releases it when it lets go.
// Construction from a raw pointer and copying add a reference; Attach takes over the caller's.
#pragma once

#include "unknwn.h"

#include <utility>

namespace kov {

template <typename Interface> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(Interface* pointer) : m_p(pointer) { AddRefHeld(); }
    ComPtr(const ComPtr& other) : m_p(other.m_p) { AddRefHeld(); }
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other) {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }

    Interface* Get() const { return m_p; }
    Interface* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Releases the reference held, if any.
    void Reset() {
        if (Interface* old = std::exchange(m_p, nullptr)) {
            old->Release();
        }
    }
    // Takes over a reference the caller holds, releasing the one held before.
    void Attach(Interface* pointer) {
        Reset();
        m_p = pointer;
    }
    // Hands the reference to the caller, who releases it.
    [[nodiscard]] Interface* Detach() { return std::exchange(m_p, nullptr); }

    // For an out-parameter that hands back a reference (QueryInterface and its kind): releases
    // what is held and returns the slot to fill.
    Interface** Put() {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

private:
    void AddRefHeld() {
        if (m_p != nullptr) {
            m_p->AddRef();
        }
    }

    Interface* m_p = nullptr;
};

} // namespace kov
