// The dispatch driver against a recording automation object: what Invoke receives, what comes
// back, and the exceptions of a failed call.
#include "framework/COleDispatchDriver.h"
#include "framework/COleException.h"
#include "kov/ComObject.h"
#include "kov/ComPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One argument copied out of its VARIANT so that it can be compared after the call. The kind tells
// which field matters; the others keep fixed values, which the member-by-member comparison relies
// on. A null string and an empty one differ only in nullString.
struct Argument {
    VARTYPE vt;
    std::u16string text; // VT_BSTR
    bool nullString;     // VT_BSTR
    LONG number;         // VT_I4, VT_BOOL
    bool operator==(const Argument&) const = default;
};

Argument String(std::u16string text) {
    return {VT_BSTR, std::move(text), false, 0};
}
Argument NullString() {
    return {VT_BSTR, u"", true, 0};
}
Argument Number(LONG n) {
    return {VT_I4, u"", false, n};
}
// VARIANT_TRUE is -1, so a true flag is held as the number -1, not 1.
Argument Flag(VARIANT_BOOL b) {
    return {VT_BOOL, u"", false, b};
}

// GoogleTest finds this by its name and argument type when a comparison fails. It gives the text's
// length only, not its characters.
void PrintTo(const Argument& a, std::ostream* os) {
    *os << "vt " << a.vt << (a.nullString ? " null" : "") << " n " << a.number << " text of "
        << a.text.size() << " units";
}

struct Call {
    DISPID id;
    WORD flags;
    bool reservedIidIsNull;
    std::vector<Argument> args; // as Invoke sees them: the last argument first
    std::vector<DISPID> named;
    bool resultAsked;
};

// Fills in the member's exception only when asked to, as a deferred description does.
bool g_filledIn = false;
// Serves both ways of raising: Invoke calls it directly, or leaves its address for the driver to
// call. The three strings pass to whoever receives the EXCEPINFO, and clearing the pointer marks
// the description as complete.
HRESULT FillInLater(EXCEPINFO* info) {
    g_filledIn = true;
    info->bstrSource = SysAllocString(u"Host");
    info->bstrDescription = SysAllocString(u"The channel is not on the air");
    info->bstrHelpFile = SysAllocString(u"C:\\help.hlp");
    info->pfnDeferredFillIn = nullptr;
    return S_OK;
}

// A test sets the answer and the reply before the call and reads the recorded calls afterwards.
// These settings stay until changed, so a loop over cases has to set them again each time.
class RecordingDispatch : public kov::ComObject<IDispatch> {
public:
    // Now has the description filled in before Invoke returns; Deferred leaves only a function
    // that the driver has to call to get it.
    enum class Raise { Now, Deferred };

    std::vector<Call> calls;
    HRESULT answer = S_OK;
    Raise raise = Raise::Now;
    // What goes into the result when one is asked for.
    VARTYPE replyKind = VT_EMPTY;
    LONG replyNumber = 0;
    const char16_t* replyText = nullptr;

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    // The call is recorded before anything is answered, so failed calls can be examined too. With
    // DISP_E_EXCEPTION as the answer, the caller must have passed an EXCEPINFO, since it is
    // written without a test.
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT*) override {
        Call call{id, flags, IsEqualIID(riid, IID_NULL), {}, {}, result != nullptr};
        for (UINT i = 0; i < params->cArgs; ++i) {
            // The text is copied here because the variants and their strings belong to the caller
            // and need not outlive the call.
            call.args.push_back(Record(params->rgvarg[i]));
        }
        for (UINT i = 0; i < params->cNamedArgs; ++i) {
            call.named.push_back(params->rgdispidNamedArgs[i]);
        }
        calls.push_back(call);
        if (result != nullptr) {
            Reply(*result);
        }
        if (answer == DISP_E_EXCEPTION) {
            Describe(*exception);
        }
        return answer;
    }

private:
    void* FindInterface(REFIID riid) override {
        return IsEqualIID(riid, IID_IDispatch) ? static_cast<IDispatch*>(this) : nullptr;
    }

    // The null pointer is tested first, since SysStringLen gives 0 for a null string as well as
    // for an empty one. Taking the length from the BSTR keeps zeros inside the text. Of a kind not
    // listed, only the kind is recorded.
    static Argument Record(const VARIANT& v) {
        switch (v.vt) {
        case VT_BSTR:
            return v.bstrVal == nullptr
                       ? NullString()
                       : String(std::u16string(v.bstrVal, SysStringLen(v.bstrVal)));
        case VT_I4:
            return Number(v.lVal);
        case VT_BOOL:
            return Flag(v.boolVal);
        default:
            return {v.vt, u"", false, 0};
        }
    }
    // A string reply is allocated anew for each call and belongs to the receiver. A null replyText
    // gives a VT_BSTR holding a null pointer, which the driver has to cope with.
    void Reply(VARIANT& result) const {
        result.vt = replyKind;
        if (replyKind == VT_BSTR) {
            result.bstrVal = SysAllocString(replyText);
        } else if (replyKind == VT_BOOL) {
            result.boolVal = static_cast<VARIANT_BOOL>(replyNumber);
        } else {
            result.lVal = replyNumber;
        }
    }
    void Describe(EXCEPINFO& info) const {
        // Deliberately different from Invoke's own answer: the tests expect the thrown exception
        // to carry DISP_E_EXCEPTION, not this code.
        info.scode = E_FAIL;
        if (raise == Raise::Deferred) {
            info.pfnDeferredFillIn = FillInLater;
        } else {
            FillInLater(&info);
        }
    }
};

// Release returns the count that remains, so taking a reference and giving it back reads the count
// without changing it.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

class DispatchDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_filledIn = false;
        IDispatch* dispatch = nullptr;
        // QueryInterface adds a reference, and AttachDispatch takes it over. Each test therefore
        // starts with two references, one held by fake and one by the driver.
        ASSERT_EQ(fake->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
        driver.AttachDispatch(dispatch);
    }

    // The exception's result, or S_OK when nothing was thrown.
    static HRESULT Thrown(const std::function<void()>& call) {
        try {
            call();
        } catch (COleException* e) {
            // Read before Delete, after which the exception object must not be touched.
            const HRESULT sc = e->m_sc;
            e->Delete();
            return sc;
        }
        return S_OK;
    }

    // Members are destroyed in reverse order, so the driver gives up its reference while fake
    // still holds the object.
    kov::ComPtr<RecordingDispatch> fake{new RecordingDispatch};
    COleDispatchDriver driver;
};

// A parameter list is a string of kind bytes ended by a zero. Neighbouring literals join into one,
// which is how lists of several kinds are written below.
const BYTE kString[] = VTS_BSTR;

// Each case makes one call through InvokeHelper and states what the object must see. Arguments are
// written first to last but arrive reversed: -5, "x", TRUE is recorded as flag, string, number.
TEST_F(DispatchDriverTest, TheArgumentsReachInvokeAsAutomationValuesLastFirst) {
    static const BYTE numberStringFlag[] = VTS_I4 VTS_BSTR VTS_BOOL;
    static const BYTE none[] = VTS_NONE;
    struct Case {
        const char* what;
        std::function<void(COleDispatchDriver&)> call;
        DISPID id;
        WORD flags;
        std::vector<Argument> args;
        std::vector<DISPID> named;
    };
    const Case cases[] = {
        {"a method with one string, accents and the high controls converted",
         [](COleDispatchDriver& d) {
             // The bytes are in the Windows code page and have to arrive as UTF-16: E9 becomes
             // U+00E9, 80 the euro sign U+20AC, and 9F U+0178.
             d.InvokeHelper(2, DISPATCH_METHOD, VT_EMPTY, nullptr, kString,
                            "http://kov/ch?n=Caf\xE9\x80\x9F");
         },
         2,
         DISPATCH_METHOD,
         {String(u"http://kov/ch?n=Caf\u00E9\u20AC\u0178")},
         {}},
        {"three arguments of three kinds",
         [](COleDispatchDriver& d) {
             // Variable arguments are not converted to a declared type, so each has to be passed
             // with the type its kind byte announces, hence LONG{-5}. TRUE is 1 here and has to
             // arrive as VARIANT_TRUE, -1.
             d.InvokeHelper(7, DISPATCH_METHOD, VT_EMPTY, nullptr, numberStringFlag, LONG{-5}, "x",
                            TRUE);
         },
         7,
         DISPATCH_METHOD,
         {Flag(VARIANT_TRUE), String(u"x"), Number(-5)},
         {}},
        {"a null string",
         [](COleDispatchDriver& d) {
             // A null pointer has to stay a null BSTR; the next case shows that "" becomes an
             // allocated string of length 0.
             d.InvokeHelper(2, DISPATCH_METHOD, VT_EMPTY, nullptr, kString, nullptr);
         },
         2,
         DISPATCH_METHOD,
         {NullString()},
         {}},
        {"an empty string",
         [](COleDispatchDriver& d) {
             d.InvokeHelper(2, DISPATCH_METHOD, VT_EMPTY, nullptr, kString, "");
         },
         2,
         DISPATCH_METHOD,
         {String(u"")},
         {}},
        {"no arguments",
         [](COleDispatchDriver& d) { d.InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, nullptr, none); },
         3,
         DISPATCH_METHOD,
         {},
         {}},
        {"a property put names its value",
         [](COleDispatchDriver& d) {
             static const BYTE number[] = VTS_I4;
             // Automation wants the new value of a property put passed as an argument named
             // DISPID_PROPERTYPUT. The caller does not give that name, so the driver has to add
             // it.
             d.InvokeHelper(4, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, number, LONG{12});
         },
         4,
         DISPATCH_PROPERTYPUT,
         {Number(12)},
         {DISPID_PROPERTYPUT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->calls.clear();
        c.call(driver);
        ASSERT_EQ(fake->calls.size(), 1u);
        const Call& call = fake->calls[0];
        EXPECT_EQ(call.id, c.id);
        EXPECT_EQ(call.flags, c.flags);
        EXPECT_TRUE(call.reservedIidIsNull);
        EXPECT_EQ(call.args, c.args);
        EXPECT_EQ(call.named, c.named);
        // The cases all ask for VT_EMPTY, so Invoke has to receive a null result pointer.
        EXPECT_FALSE(call.resultAsked);
    }
}

TEST_F(DispatchDriverTest, AFailedInvokeThrowsCOleExceptionWithItsResult) {
    struct Case {
        const char* what;
        HRESULT answer;
        RecordingDispatch::Raise raise;
        bool filledIn;
    };
    const Case cases[] = {
        {"a plain failure", E_FAIL, RecordingDispatch::Raise::Now, false},
        {"no such member", DISP_E_MEMBERNOTFOUND, RecordingDispatch::Raise::Now, false},
        {"wrong argument count", DISP_E_BADPARAMCOUNT, RecordingDispatch::Raise::Now, false},
        // The description's strings are the caller's to free: LeakSanitizer sees them if not.
        {"the member raised an exception", DISP_E_EXCEPTION, RecordingDispatch::Raise::Now, true},
        {"the member's exception filled in on demand", DISP_E_EXCEPTION,
         RecordingDispatch::Raise::Deferred, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is global and would otherwise still be set from the case before.
        g_filledIn = false;
        fake->calls.clear();
        fake->answer = c.answer;
        fake->raise = c.raise;
        EXPECT_EQ(Thrown([&] {
                      driver.InvokeHelper(2, DISPATCH_METHOD, VT_EMPTY, nullptr, kString,
                                          "http://kov/offline");
                  }),
                  c.answer);
        // In the deferred case the flag is set only if the driver called the function it was left;
        // with Now the object sets it by itself.
        EXPECT_EQ(g_filledIn, c.filledIn);
        ASSERT_EQ(fake->calls.size(), 1u);
        EXPECT_EQ(fake->calls[0].args, std::vector<Argument>{String(u"http://kov/offline")});
    }
}

// The kinds follow one another on the same driver: 42 arrives unchanged, VARIANT_TRUE (-1) becomes
// TRUE (1), and a string is converted to the code page.
TEST_F(DispatchDriverTest, AResultIsConvertedIntoTheCallersVariable) {
    fake->replyKind = VT_I4;
    fake->replyNumber = 42;
    LONG number = 0;
    driver.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_I4, &number, nullptr);
    EXPECT_EQ(number, 42);
    EXPECT_TRUE(fake->calls.back().resultAsked);

    fake->replyKind = VT_BOOL;
    fake->replyNumber = VARIANT_TRUE;
    BOOL flag = FALSE;
    driver.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_BOOL, &flag, nullptr);
    EXPECT_EQ(flag, TRUE);

    fake->replyKind = VT_BSTR;
    // The second reply is a null BSTR, which has to empty the variable, not leave "before" in it.
    for (const char16_t* reply : {u"Caf\u00E9 \u20AC", static_cast<const char16_t*>(nullptr)}) {
        fake->replyText = reply;
        std::string text = "before";
        driver.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
        EXPECT_EQ(text, reply == nullptr ? "" : "Caf\xE9 \x80");
    }
}

TEST_F(DispatchDriverTest, AResultOfAnotherKindIsATypeMismatch) {
    fake->replyKind = VT_BSTR; // freed by the driver, or LeakSanitizer reports it
    fake->replyText = u"not a number";
    LONG number = 7;
    EXPECT_EQ(
        Thrown([&] { driver.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_I4, &number, nullptr); }),
        DISP_E_TYPEMISMATCH);
    // The variable is written only after a successful conversion, so it keeps its 7.
    EXPECT_EQ(number, 7);
}

TEST_F(DispatchDriverTest, CallsThatCannotBeMadeThrowBeforeInvoke) {
    // The string stands before the refused kind, so it has already been converted when the driver
    // meets the byte it does not offer.
    static const BYTE stringThenObject[] = VTS_BSTR "\x0D";
    struct Case {
        const char* what;
        std::function<void(COleDispatchDriver&)> call;
        HRESULT sc;
    };
    const Case cases[] = {
        {"no place for the result",
         [](COleDispatchDriver& d) {
             d.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_I4, nullptr, nullptr);
         },
         E_POINTER},
        {"a result kind not offered",
         [](COleDispatchDriver& d) {
             IUnknown* object = nullptr;
             d.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_UNKNOWN, &object, nullptr);
         },
         DISP_E_BADVARTYPE},
        // The string made before the unknown kind is freed: LeakSanitizer sees it if not.
        {"an argument kind not offered",
         [](COleDispatchDriver& d) {
             d.InvokeHelper(2, DISPATCH_METHOD, VT_EMPTY, nullptr, stringThenObject, "x",
                            static_cast<IUnknown*>(nullptr));
         },
         DISP_E_BADVARTYPE},
        {"no object",
         [](COleDispatchDriver& d) {
             // This case has to stay last: the driver is shared by all the cases and has no object
             // from here on.
             d.ReleaseDispatch();
             d.InvokeHelper(2, DISPATCH_METHOD, VT_EMPTY, nullptr, kString, "x");
         },
         E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Thrown([&] { c.call(driver); }), c.sc);
        // The exception alone does not show when the call was refused; the empty list shows that
        // Invoke was not reached.
        EXPECT_TRUE(fake->calls.empty());
    }
}

// The base count is 1, held by fake, and each further reference is accounted for. Attaching and
// constructing from a pointer take over a reference the caller already has, which is why AddRef
// comes first.
TEST_F(DispatchDriverTest, TheDriverReleasesWhatItWasGivenOnlyWhenToldTo) {
    EXPECT_EQ(References(fake.Get()), 2u);
    driver.ReleaseDispatch();
    EXPECT_EQ(driver.m_lpDispatch, nullptr);
    EXPECT_EQ(References(fake.Get()), 1u);
    driver.ReleaseDispatch(); // nothing held
    EXPECT_EQ(References(fake.Get()), 1u);

    fake->AddRef(); // the caller's reference, which a borrowing driver leaves alone
    {
        COleDispatchDriver borrowed;
        // FALSE turns off the release in the destructor, so the count is still 2 after the block:
        // fake's reference and the caller's.
        borrowed.AttachDispatch(fake.Get(), FALSE);
    }
    EXPECT_EQ(References(fake.Get()), 2u);
    fake->Release();

    fake->AddRef();
    {
        // The constructor takes over the reference added above without adding one, and the
        // destructor releases it, leaving 1.
        COleDispatchDriver owning(fake.Get());
        EXPECT_EQ(References(fake.Get()), 2u);
    }
    EXPECT_EQ(References(fake.Get()), 1u);

    fake->AddRef();
    driver.AttachDispatch(fake.Get());
    // Detaching hands the reference back without releasing it. The count stays at 2, and the test
    // has to release it itself.
    IDispatch* handedBack = driver.DetachDispatch();
    EXPECT_EQ(handedBack, fake.Get());
    EXPECT_EQ(driver.m_lpDispatch, nullptr);
    EXPECT_EQ(References(fake.Get()), 2u);
    handedBack->Release();
}

TEST_F(DispatchDriverTest, AttachingAnotherObjectReleasesTheFirst) {
    kov::ComPtr<RecordingDispatch> second(new RecordingDispatch);
    // This reference is for the driver, which releases its old object when it takes the new one:
    // fake falls from 2 to 1, and second stands at 2.
    second->AddRef();
    driver.AttachDispatch(second.Get());
    EXPECT_EQ(References(fake.Get()), 1u);
    EXPECT_EQ(References(second.Get()), 2u);
    driver.InvokeHelper(2, DISPATCH_METHOD, VT_EMPTY, nullptr, kString, "to the second");
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_EQ(second->calls.size(), 1u);
}

} // namespace
