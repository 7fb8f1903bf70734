// The one QueryInterface shape and reference count of the project's COM objects, and the
// owning interface pointer.
#include "kov/ComObject.h"
#include "kov/ComPtr.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// IFirst and IFirstMore form one chain, ISecond another. An object with both chains therefore
// contains two IUnknown bases at different addresses, which is what the identity and cast tests
// need.
struct IFirst : IUnknown {
    virtual int First() = 0;
};
struct IFirstMore : IFirst {
    virtual int More() = 0;
};
struct ISecond : IUnknown {
    virtual int Second() = 0;
};

// The identifiers differ in few places on purpose: the first two in the last byte, IFirst and
// ISecond in the first field. A comparison of only part of an IID would confuse some of them.
inline constexpr IID IID_IFirst = {0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr IID IID_IFirstMore = {0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr IID IID_ISecond = {0x22222222, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr IID IID_INobody = {0x33333333, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// Two interfaces, the first with a base of its own.
class TwoFaces : public kov::ComObject<IFirstMore, ISecond> {
public:
    // The flag must outlive the object, since the destructor writes through this pointer.
    explicit TwoFaces(bool* destroyed) : m_destroyed(destroyed) {}
    int First() override { return 1; }
    int More() override { return 2; }
    int Second() override { return 3; }

private:
    // Private, so a test cannot delete the object or create it on the stack; it has to go through
    // Release.
    ~TwoFaces() override { *m_destroyed = true; }
    // Returns the bare pointer without adding a reference. IID_IUnknown is not matched here, and
    // the tests still get it from QueryInterface, so the base class answers it.
    void* FindInterface(REFIID riid) override {
        if (IsEqualIID(riid, IID_IFirst) || IsEqualIID(riid, IID_IFirstMore)) {
            // IFirst is the single base of IFirstMore, so one pointer serves for both.
            return static_cast<IFirstMore*>(this);
        }
        if (IsEqualIID(riid, IID_ISecond)) {
            // The cast moves the address to the ISecond part. A plain this would lose that step in
            // the void*, and the caller would call through the wrong function table.
            return static_cast<ISecond*>(this);
        }
        return nullptr;
    }

    bool* m_destroyed;
};

// Reads the count from what Release returns. The caller must hold a reference: on an object with
// none, the pair would go to 1 and back to 0 and delete it.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

class ComObjectTest : public ::testing::Test {
protected:
    // A new object holds no reference; the pointer made from it holds the first.
    void SetUp() override { owner = kov::ComPtr<IFirstMore>(new TwoFaces(&destroyed)); }

    // Declared before owner and so destroyed after it: the last release may still write the flag.
    bool destroyed = false;
    kov::ComPtr<IFirstMore> owner;
};

TEST_F(ComObjectTest, QueryInterfaceHandsOutAnAddedReferenceOrClearsTheResult) {
    struct Case {
        const char* what;
        const IID* iid;
        HRESULT result;
    };
    const Case cases[] = {
        {"IUnknown", &IID_IUnknown, S_OK},
        {"an interface listed", &IID_ISecond, S_OK},
        {"an interface listed through its base", &IID_IFirst, S_OK},
        {"the interface the base leads to", &IID_IFirstMore, S_OK},
        {"an interface the object lacks", &IID_INobody, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* out = &destroyed; // anything but null: it must be cleared
        EXPECT_EQ(owner->QueryInterface(*c.iid, &out), c.result);
        if (c.result == S_OK) {
            ASSERT_NE(out, nullptr);
            // Read through owner although the reference came with out: the object has one count
            // for all its interfaces.
            EXPECT_EQ(References(owner.Get()), 2u);
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr);
        }
        EXPECT_EQ(References(owner.Get()), 1u);
    }
}

TEST_F(ComObjectTest, TheInterfaceHandedOutIsTheOneAskedFor) {
    kov::ComPtr<ISecond> second;
    ASSERT_EQ(owner->QueryInterface(IID_ISecond, second.PutVoid()), S_OK);
    // First and Second hold the same place in their interfaces, so a mixed-up pointer would most
    // likely return 1 here instead of 3.
    EXPECT_EQ(second->Second(), 3);
    kov::ComPtr<IFirst> first;
    ASSERT_EQ(second->QueryInterface(IID_IFirst, first.PutVoid()), S_OK);
    EXPECT_EQ(first->First(), 1);
}

// COM clients tell whether two pointers mean the same object by comparing their IUnknown pointers.
// The last check shows that the interfaces themselves lie at different addresses, so the equality
// does not come by itself.
TEST_F(ComObjectTest, IUnknownIsTheSamePointerFromEveryInterface) {
    kov::ComPtr<ISecond> second;
    ASSERT_EQ(owner->QueryInterface(IID_ISecond, second.PutVoid()), S_OK);
    kov::ComPtr<IUnknown> viaFirst;
    kov::ComPtr<IUnknown> viaSecond;
    ASSERT_EQ(owner->QueryInterface(IID_IUnknown, viaFirst.PutVoid()), S_OK);
    ASSERT_EQ(second->QueryInterface(IID_IUnknown, viaSecond.PutVoid()), S_OK);
    EXPECT_EQ(viaFirst.Get(), viaSecond.Get());
    EXPECT_NE(static_cast<void*>(second.Get()), static_cast<void*>(owner.Get()));
}

// A reference added here could be released by nobody. The null check also comes before the search:
// the unknown interface gets E_POINTER, not E_NOINTERFACE.
TEST_F(ComObjectTest, ANullOutPointerIsRefusedWithoutAReference) {
    EXPECT_EQ(owner->QueryInterface(IID_ISecond, nullptr), E_POINTER);
    EXPECT_EQ(owner->QueryInterface(IID_INobody, nullptr), E_POINTER);
    EXPECT_EQ(References(owner.Get()), 1u);
}

TEST_F(ComObjectTest, TheLastReleaseDeletesTheObject) {
    // Takes over the owner's reference, so the fixture does not release the deleted object again
    // at its end.
    IFirstMore* object = owner.Detach();
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST_F(ComObjectTest, AComPtrHoldsOneReferenceForItsLife) {
    {
        kov::ComPtr<IFirstMore> copy(owner);
        EXPECT_EQ(References(owner.Get()), 2u);
        // The move hands the reference over, so the count stays at 2 and copy is empty. A ComPtr
        // made from a raw pointer adds its own, which makes 3. At the brace, moved and fromRaw
        // give up theirs: 3 - 2 = 1.
        kov::ComPtr<IFirstMore> moved(std::move(copy));
        EXPECT_FALSE(copy);
        EXPECT_EQ(References(owner.Get()), 2u);
        kov::ComPtr<IFirstMore> fromRaw(owner.Get());
        EXPECT_EQ(References(owner.Get()), 3u);
    }
    EXPECT_EQ(References(owner.Get()), 1u);
    owner.Reset();
    EXPECT_TRUE(destroyed);
    owner.Reset(); // nothing held: nothing to release
}

TEST_F(ComObjectTest, AssigningReleasesWhatWasHeld) {
    bool otherDestroyed = false;
    kov::ComPtr<IFirstMore> other(new TwoFaces(&otherDestroyed));

    kov::ComPtr<IFirstMore> target(other);
    EXPECT_EQ(References(other.Get()), 2u);
    target = owner;
    EXPECT_EQ(References(other.Get()), 1u);
    EXPECT_EQ(References(owner.Get()), 2u);
    const kov::ComPtr<IFirstMore>& itself = target;
    // Self-assignment must end with the count it began with: one for owner and one for target.
    target = itself;
    EXPECT_EQ(References(owner.Get()), 2u);
    // Target drops its reference to the owner's object and takes the only one to the other object,
    // which therefore lives until target is reset.
    target = std::move(other);
    EXPECT_EQ(References(owner.Get()), 1u);
    EXPECT_FALSE(otherDestroyed);
    target.Reset();
    EXPECT_TRUE(otherDestroyed);
}

TEST_F(ComObjectTest, AttachDetachAndPutMoveReferencesWithoutCounting) {
    IFirstMore* raw = owner.Detach();
    EXPECT_FALSE(owner);
    EXPECT_EQ(References(raw), 1u) << "Detach releases nothing";
    kov::ComPtr<IFirstMore> again;
    again.Attach(raw);
    EXPECT_EQ(References(raw), 1u) << "Attach adds nothing";

    // Put releases what is held before the call fills it.
    raw->AddRef();
    // The AddRef above made the count 2, so the release in Put leaves 1 and the object survives.
    // That reference is then stored through the slot, as QueryInterface would store its result,
    // and the Reset below gives it up.
    IFirstMore** slot = again.Put();
    EXPECT_EQ(References(raw), 1u);
    *slot = raw;
    EXPECT_EQ(again.Get(), raw);
    again.Reset();
    EXPECT_TRUE(destroyed);
}

} // namespace
