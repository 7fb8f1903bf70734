// The reference counting and QueryInterface of every COM object of the project: a class lists
// the interfaces it implements as template arguments and answers FindInterface; the rest is here.
//
//   class Player : public kov::ComObject<IHostVideoPlayer, IHostErrorReport> {
//       void* FindInterface(REFIID riid) override {
//           if (riid == IID_IHostVideoPlayer) return static_cast<IHostVideoPlayer*>(this);
//           if (riid == IID_IHostErrorReport) return static_cast<IHostErrorReport*>(this);
//           return nullptr;
//       }
//       ...
//   };
//
// A new object holds no reference: the first owner takes one (kov::ComPtr does on construction),
// and the last Release deletes the object.
#pragma once

#include "unknwn.h"

#include <atomic>

namespace kov {

template <typename FirstInterface, typename... MoreInterfaces>
class ComObject : public FirstInterface, public MoreInterfaces... {
public:
    // Null out-pointer: E_POINTER. Otherwise the result is cleared first, then set to the
    // interface that answers riid with an added reference, or left null with E_NOINTERFACE.
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (ppvObject == nullptr) {
            return E_POINTER;
        }
        *ppvObject = nullptr;
        void* found = IsEqualIID(riid, IID_IUnknown) ? IdentityUnknown() : FindInterface(riid);
        if (found == nullptr) {
            return E_NOINTERFACE;
        }
        AddRef();
        *ppvObject = found;
        return S_OK;
    }

    ULONG AddRef() override { return m_refs.fetch_add(1) + 1; }

    ULONG Release() override {
        const ULONG left = m_refs.fetch_sub(1) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

    // The interface of this object that answers riid, without a reference, or null. Answer each
    // interface listed and the interfaces it derives from (IDispatch under a dual interface);
    // IUnknown is answered here, always with the same pointer, as COM's identity rule asks.
    virtual void* FindInterface(REFIID riid) = 0;

private:
    void* IdentityUnknown() { return static_cast<IUnknown*>(static_cast<FirstInterface*>(this)); }

    std::atomic<ULONG> m_refs{0};
};

} // namespace kov
