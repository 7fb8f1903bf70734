// Clearing a variant frees what it owns and leaves it empty; a kind it does not know stays.
#include "kov/ComObject.h"
#include "kov/ComPtr.h"
#include "oleauto.h"

#include <gtest/gtest.h>

namespace {

// Checks what VariantInit and VariantClear do with empty, plain, string, object and unknown kinds
// of value, and with no variant at all. Counted answers every IDispatch call with E_NOTIMPL, since
// the tests need it just as an object to hold references to. References reads its count before and
// after clearing, which shows whether the variant gave back exactly the one it held.
class Counted : public kov::ComObject<IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

private:
    void* FindInterface(REFIID riid) override {
        return IsEqualIID(riid, IID_IDispatch) ? static_cast<IDispatch*>(this) : nullptr;
    }
};

ULONG References(IUnknown* object) {
    object->AddRef();
    // Release returns the count that remains, so the pair reads it without changing it. The caller
    // must hold a reference, or this Release would destroy the object.
    return object->Release();
}

TEST(Variant, InitMakesItEmpty) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = 5;
    // Sets the kind without looking at the old content, so it frees nothing; a variant that owns
    // something needs VariantClear.
    VariantInit(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearingFreesTheString) {
    // Under LeakSanitizer a string that clearing forgets is reported.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"kept until cleared");
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearingReleasesTheReferenceItHolds) {
    kov::ComPtr<Counted> object(new Counted);
    for (VARTYPE vt : {VT_DISPATCH, VT_UNKNOWN}) {
        SCOPED_TRACE(vt);
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        // Storing a raw pointer adds no reference, so the variant's own is added by hand: 1 from
        // the ComPtr and 1 here make 2, and clearing brings it back to 1.
        object->AddRef();
        if (vt == VT_DISPATCH) {
            v.pdispVal = object.Get();
        } else {
            v.punkVal = object.Get();
        }
        ASSERT_EQ(References(object.Get()), 2u);
        EXPECT_EQ(VariantClear(&v), S_OK);
        EXPECT_EQ(References(object.Get()), 1u);
        EXPECT_EQ(v.vt, VT_EMPTY);
    }
}

TEST(Variant, ClearingNullObjectsAndPlainValuesOnlyEmptiesIt) {
    const VARTYPE kinds[] = {VT_EMPTY, VT_NULL, VT_I4, VT_BOOL, VT_BSTR, VT_DISPATCH, VT_UNKNOWN};
    for (VARTYPE vt : kinds) {
        SCOPED_TRACE(vt);
        VARIANT v = {};
        v.vt = vt;
        if (vt == VT_BSTR) {
            v.bstrVal = nullptr;
        } else if (vt == VT_DISPATCH) {
            v.pdispVal = nullptr;
        } else if (vt == VT_UNKNOWN) {
            v.punkVal = nullptr;
        }
        EXPECT_EQ(VariantClear(&v), S_OK);
        EXPECT_EQ(v.vt, VT_EMPTY);
    }
}

TEST(Variant, AnUnknownKindOrNoVariantIsRefused) {
    VARIANT v = {};
    v.vt = 0x4008; // a reference to a string: not a kind offered here
    // A value to recognise afterwards, showing that the refused call left the content as well as
    // the kind alone.
    v.lVal = 7;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    EXPECT_EQ(v.vt, 0x4008);
    EXPECT_EQ(v.lVal, 7);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    // Returns nothing to compare; the check is that null does not crash it.
    VariantInit(nullptr);
}

} // namespace
