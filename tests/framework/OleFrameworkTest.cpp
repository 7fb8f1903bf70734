// The control classes' parts that need no module: version exchange, property page data
// exchange, the wait cursor, the class objects' list and registration walk, and the type library
// caches of module states.
#include "framework/AfxWaitCursor.h"
#include "framework/CModuleStateScope.h"
#include "framework/COleControl.h"
#include "framework/COleControlModule.h"
#include "framework/COleObjectFactory.h"
#include "framework/COlePropertyPage.h"
#include "framework/CTypeLibCache.h"
#include "kov/ComPtr.h"
#include "kov/TypeLibTable.h"
#include "winbase.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// DoPropExchange returns nothing, so this control keeps the result of ExchangeVersion where a test
// can read it afterwards.
class VersionedControl : public COleControl {
public:
    void DoPropExchange(CPropExchange* px) override {
        exchanged = ExchangeVersion(px, kDefaultVersion, convert);
    }
    // Handed to ExchangeVersion as it is. It decides the outcome when the stored major version
    // differs: the table below has 0x00020000 refused with FALSE and accepted with TRUE.
    BOOL convert = TRUE;
    BOOL exchanged = FALSE;
};

TEST(OleControlVersionTest, SavingWritesVersionOneLoadingKeepsTheStoredOne) {
    struct Case {
        const char* name;
        bool loading;
        DWORD stored;
        BOOL convert;
        BOOL result;
        DWORD written; // saving: what the exchange holds after
        DWORD loaded;  // loading: what the control reports
    };
    // The high word is the major version, the low word the minor. 0x00010002 is 1.2 and loads
    // without conversion; 0x00020000 is 2.0 and needs it. A refused load still leaves the stored
    // version in the control, so GetVersionLoaded reports 0x00020000 there too.
    const Case cases[] = {
        {"save", false, 0, TRUE, TRUE, 0x00010000, 0},
        {"load same", true, 0x00010000, FALSE, TRUE, 0x00010000, 0x00010000},
        {"load newer minor", true, 0x00010002, FALSE, TRUE, 0x00010002, 0x00010002},
        {"load other major, no convert", true, 0x00020000, FALSE, FALSE, 0x00020000, 0x00020000},
        {"load other major, convert", true, 0x00020000, TRUE, TRUE, 0x00020000, 0x00020000},
    };
    for (const Case& c : cases) {
        auto* control = new VersionedControl;
        control->convert = c.convert;
        // A saving exchange takes no version to start with, so the stored value of the "save" row
        // goes unused; 0x00010000 comes from the control's default.
        CPropExchange px =
            c.loading ? CPropExchange::ForLoading(c.stored) : CPropExchange::ForSaving();
        control->DoPropExchange(&px);
        EXPECT_EQ(control->exchanged, c.result) << c.name;
        EXPECT_EQ(px.GetVersion(), c.written) << c.name;
        EXPECT_EQ(control->GetVersionLoaded(), c.loaded) << c.name;
        // The object's lifetime belongs to its reference count, so the test takes a reference and
        // gives it back instead of calling delete.
        control->InternalAddRef();
        control->InternalRelease();
    }
}

TEST(OleControlVersionTest, TheBaseExchangesVersionOneAndRefusesNoExchange) {
    auto* control = new COleControl;
    CPropExchange px = CPropExchange::ForSaving();
    // The qualified name picks the base's own body without virtual dispatch; saving through it
    // must write version 1.0.
    control->COleControl::DoPropExchange(&px);
    EXPECT_EQ(px.GetVersion(), 0x00010000u);
    // Without an exchange there is nothing to read or write, and the answer is FALSE rather than a
    // crash.
    EXPECT_EQ(control->ExchangeVersion(nullptr, 0x00010000), FALSE);
    control->InternalAddRef();
    control->InternalRelease();
}

// UpdateData runs DoDataExchange and takes its result from whether DDP_PostProcessing was reached.
// This page can leave that call out, and it records the direction of each exchange it was asked
// for.
class PostProcessingPage : public COlePropertyPage {
public:
    PostProcessingPage() : COlePropertyPage(1199, 1201) {}
    bool postProcess = true;
    std::vector<BOOL> directions;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        directions.push_back(pDX->m_bSaveAndValidate);
        if (postProcess) {
            DDP_PostProcessing(pDX);
        }
    }
};

TEST(OlePropertyPageTest, AnExchangeIsCompleteOnlyAfterPostProcessing) {
    auto* page = new PostProcessingPage;
    EXPECT_EQ(page->GetDialogId(), 1199u);
    EXPECT_EQ(page->GetCaptionId(), 1201u);
    EXPECT_EQ(page->LoadCaption(), ""); // the program has no string 1201

    EXPECT_EQ(page->UpdateData(TRUE), TRUE);
    page->postProcess = false;
    // DoDataExchange runs here as before, as the second entry in directions shows, yet the result
    // is FALSE because the page skipped its post-processing.
    EXPECT_EQ(page->UpdateData(FALSE), FALSE);
    EXPECT_EQ(page->directions, (std::vector<BOOL>{TRUE, FALSE}));
    DDP_PostProcessing(nullptr); // no exchange: nothing to complete
    page->InternalAddRef();
    page->InternalRelease();
}

TEST(WaitCursorTest, NestedWaitsShowTheWaitCursorUntilTheLastEnds) {
    // Loading a predefined cursor again gives the same shared handle, so the handle can be
    // compared with what GetCursor returns later.
    const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_NE(wait, nullptr);
    // Starting from no cursor makes the restoring at the end visible: null has to come back, not
    // some default.
    SetCursor(nullptr);
    AfxDoWaitCursor(-1); // an end without a begin is ignored
    EXPECT_EQ(AfxWaitCursorDepth(), 0);
    EXPECT_EQ(GetCursor(), nullptr);

    AfxDoWaitCursor(1);
    AfxDoWaitCursor(1);
    EXPECT_EQ(AfxWaitCursorDepth(), 2);
    EXPECT_EQ(GetCursor(), wait);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW)); // as a message box would
    // Zero shows the wait cursor again without changing the depth, which stays at 2; that is why
    // two ends still have to follow.
    AfxDoWaitCursor(0);
    EXPECT_EQ(GetCursor(), wait);
    AfxDoWaitCursor(-1);
    EXPECT_EQ(GetCursor(), wait);
    // The depth goes from 1 to 0, and the cursor from before the first begin returns. That is
    // null, not the arrow set in the middle of the wait.
    AfxDoWaitCursor(-1);
    EXPECT_EQ(AfxWaitCursorDepth(), 0);
    EXPECT_EQ(GetCursor(), nullptr);
    AfxDoWaitCursor(0); // no wait begun: the cursor stays
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(1)), nullptr);
}

// A class object whose registration answers as told and records that it was asked.
class RecordingFactory : public COleObjectFactory {
public:
    // The null runtime class and null creating function leave this class object with nothing to
    // make, which the CreateInstance check below relies on.
    RecordingFactory(CModuleState* module, const CLSID& clsid, BOOL answer,
                     std::vector<DWORD>* asked)
        : COleObjectFactory(module, clsid, nullptr, nullptr, FALSE, nullptr), m_answer(answer),
          m_asked(asked) {}
    // Data1 is enough to tell the test's class objects apart, as they are numbered 1, 2 and 3
    // there.
    BOOL UpdateRegistry(BOOL /*bRegister*/) override {
        m_asked->push_back(GetClassID().Data1);
        return m_answer;
    }

private:
    BOOL m_answer;
    // Borrowed from the test; the vector has to outlive the class object.
    std::vector<DWORD>* m_asked;
};

TEST(OleObjectFactoryTest, TheListWalkStopsAtTheFirstFailure) {
    CModuleState module(nullptr);
    std::vector<DWORD> asked;
    {
        // The walk follows the order of construction: 1 answers TRUE, 2 answers FALSE and ends it,
        // and 3 is not asked, which leaves {1, 2}.
        RecordingFactory first(&module, {1, 0, 0, {}}, TRUE, &asked);
        RecordingFactory failing(&module, {2, 0, 0, {}}, FALSE, &asked);
        RecordingFactory never(&module, {3, 0, 0, {}}, TRUE, &asked);
        ASSERT_EQ(module.m_factories.size(), 3u);
        // UpdateRegistryAll takes no module argument and walks the list of the current state, so
        // this module has to be made current first.
        CModuleStateScope scope(&module);
        EXPECT_EQ(COleObjectFactory::UpdateRegistryAll(TRUE), FALSE);
        EXPECT_EQ(asked, (std::vector<DWORD>{1, 2}));

        // A class object without a class to make reports no memory and makes nothing.
        void* made = &asked;
        EXPECT_EQ(first.CreateInstance(nullptr, IID_IUnknown, &made), E_OUTOFMEMORY);
        EXPECT_EQ(made, nullptr);
        // A failed creation must not leave the module counted as in use.
        EXPECT_EQ(module.m_nObjectCount.load(), 0);
    }
    EXPECT_TRUE(module.m_factories.empty()); // each left the list when it went
    CModuleStateScope scope(&module);
    // With an empty list nobody can refuse, so the walk succeeds.
    EXPECT_EQ(COleObjectFactory::UpdateRegistryAll(TRUE), TRUE);
}

// Two libraries made from tables, each with its own identifier.
constexpr GUID kFirstLibId = {0x5C0FFEE1, 0x1111, 0x4222, {0x83, 0x33, 0, 0, 0, 0, 0, 1}};
// Differs from the first identifier in the last byte alone, so a comparison that stops early would
// take the two for one library.
constexpr GUID kSecondLibId = {0x5C0FFEE1, 0x1111, 0x4222, {0x83, 0x33, 0, 0, 0, 0, 0, 2}};
// Version 1.0 for locale 0x409 with no types. The name is kept as a pointer, so it has to outlive
// the table; the string literals below do.
constexpr kov::TypeLibTable EmptyTable(const GUID& libid, const char* name) {
    return {libid, 1, 0, 0x409, 0, name, nullptr, nullptr, nullptr, 0};
}
constexpr kov::TypeLibTable kFirstTable = EmptyTable(kFirstLibId, "FirstLib");
constexpr kov::TypeLibTable kSecondTable = EmptyTable(kSecondLibId, "SecondLib");

// Each call makes a separate object, so two libraries from one table share an identifier but count
// their references apart. A failure is recorded and an empty pointer returned, which callers check
// before use.
kov::ComPtr<ITypeLib> LibraryOf(const kov::TypeLibTable& table) {
    kov::ComPtr<ITypeLib> library;
    EXPECT_EQ(kov::CreateTypeLibFromTable(table, nullptr, library.Put()), S_OK);
    return library;
}

// The references a library holds, without changing them.
ULONG References(ITypeLib* library) {
    // Release returns the count that remains, so a library with one holder goes 1, 2, 1 and the
    // answer is 1.
    library->AddRef();
    return library->Release();
}

TEST(TypeLibCacheTest, KeepsOneLibraryOfItsOwnForOneLocale) {
    const kov::ComPtr<ITypeLib> first = LibraryOf(kFirstTable);
    const kov::ComPtr<ITypeLib> again = LibraryOf(kFirstTable);
    const kov::ComPtr<ITypeLib> other = LibraryOf(kSecondTable);
    ASSERT_TRUE(first && again && other);
    {
        CTypeLibCache cache(kFirstLibId);
        EXPECT_TRUE(IsEqualGUID(cache.GetLibID(), kFirstLibId));
        // Starts out non-null so that the check after the failed lookup proves the pointer was
        // cleared.
        ITypeLib* found = first.Get();
        EXPECT_EQ(cache.Lookup(0x409, &found), FALSE); // nothing kept yet
        EXPECT_EQ(found, nullptr);

        // What cannot be kept leaves the cache as it was.
        EXPECT_EQ(cache.Cache(0x409, nullptr), FALSE);
        // This library carries the second identifier while the cache was made for the first. Its
        // count staying at 1 shows that a refused library is not held.
        EXPECT_EQ(cache.Cache(0x409, other.Get()), FALSE);
        EXPECT_EQ(References(other.Get()), 1u);
        EXPECT_EQ(cache.Lookup(0x409, &found), FALSE);

        ASSERT_EQ(cache.Cache(0x409, first.Get()), TRUE);
        // One reference is the test's own, the other the cache's.
        EXPECT_EQ(References(first.Get()), 2u);
        ASSERT_EQ(cache.Lookup(0x409, &found), TRUE);
        EXPECT_EQ(found, first.Get());
        EXPECT_EQ(References(first.Get()), 3u); // the caller's reference
        // A successful lookup hands out a reference of its own; keeping it would put the counts
        // below off by one.
        found->Release();
        EXPECT_EQ(cache.Lookup(0x407, &found), FALSE); // kept for another locale
        EXPECT_EQ(found, nullptr);
        // A library is kept for this locale, but without a place to put it the lookup fails.
        EXPECT_EQ(cache.Lookup(0x409, nullptr), FALSE);

        // Keeping the same library again holds it once.
        ASSERT_EQ(cache.Cache(0x409, first.Get()), TRUE);
        EXPECT_EQ(References(first.Get()), 2u);
        // Another library of the identifier takes its place, for its locale.
        ASSERT_EQ(cache.Cache(0x407, again.Get()), TRUE);
        EXPECT_EQ(References(first.Get()), 1u);
        EXPECT_EQ(References(again.Get()), 2u);
        EXPECT_EQ(cache.Lookup(0x409, &found), FALSE);
        ASSERT_EQ(cache.Lookup(0x407, &found), TRUE);
        EXPECT_EQ(found, again.Get());
        found->Release();

        cache.Empty();
        EXPECT_EQ(References(again.Get()), 1u);
        EXPECT_EQ(cache.Lookup(0x407, &found), FALSE);
        // Filled once more so that the cache still holds a reference when the scope ends and its
        // destructor has one to release.
        ASSERT_EQ(cache.Cache(0x407, again.Get()), TRUE);
    }
    EXPECT_EQ(References(again.Get()), 1u); // the cache let go when it went
}

TEST(TypeLibCacheTest, EachModuleStateHasOneCachePerLibrary) {
    CModuleState module(nullptr);
    CModuleState other(nullptr);
    CTypeLibCache* first = nullptr;
    {
        CModuleStateScope scope(&module);
        // The cache comes from the current module state, found by identifier and made on the first
        // request; asking again gives the same pointer.
        first = AfxGetTypeLibCache(&kFirstLibId);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(IsEqualGUID(first->GetLibID(), kFirstLibId));
        EXPECT_EQ(AfxGetTypeLibCache(&kFirstLibId), first);
        CTypeLibCache* second = AfxGetTypeLibCache(&kSecondLibId);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        EXPECT_TRUE(IsEqualGUID(second->GetLibID(), kSecondLibId));
        EXPECT_EQ(AfxGetTypeLibCache(nullptr), nullptr);
    }
    // Two identifiers made two caches; the repeated request and the null one added none.
    EXPECT_EQ(module.m_typeLibCaches.size(), 2u);
    {
        CModuleStateScope scope(&other);
        // The same identifier under another state gives another cache, so module states do not
        // share their libraries.
        EXPECT_NE(AfxGetTypeLibCache(&kFirstLibId), first);
    }
    EXPECT_NE(AfxGetTypeLibCache(&kFirstLibId), first); // the program's state
    CModuleStateScope scope(&module);
    // Making the first state current again finds the cache made earlier, as it stays with its
    // state beyond the scope.
    EXPECT_EQ(AfxGetTypeLibCache(&kFirstLibId), first);
}

TEST(TypeLibCacheTest, DetachingTheModuleLetsGoOfItsLibraries) {
    struct Case {
        const char* name;
        DWORD reason;
        ULONG referencesAfter; // of the library cached, with the test's own
    };
    const Case cases[] = {
        {"detach", DLL_PROCESS_DETACH, 1},
        {"thread attach", DLL_THREAD_ATTACH, 2},
        {"thread detach", DLL_THREAD_DETACH, 2},
    };
    for (const Case& c : cases) {
        const kov::ComPtr<ITypeLib> library = LibraryOf(kFirstTable);
        ASSERT_TRUE(library);
        CModuleState module(nullptr);
        CTypeLibCache* cache = nullptr;
        {
            CModuleStateScope scope(&module);
            // The cache belongs to the module state, so the pointer stays good after the scope
            // ends, for as long as the module object lives.
            cache = AfxGetTypeLibCache(&kFirstLibId);
        }
        ASSERT_EQ(cache->Cache(0, library.Get()), TRUE) << c.name;
        EXPECT_EQ(COleControlModule::RunDllMain(&module, nullptr, c.reason), TRUE) << c.name;
        // Process detach empties the cache, taking the count from 2 to 1. The thread reasons must
        // leave it at 2, since the module is still in use then.
        EXPECT_EQ(References(library.Get()), c.referencesAfter) << c.name;
        // The cache object itself has to survive the detach. In that row this empties a cache that
        // is empty already, and in the thread rows it drops the reference still held.
        cache->Empty();
    }
}

} // namespace
