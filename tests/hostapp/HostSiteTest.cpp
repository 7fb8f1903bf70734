// The host's site object as the channel calls it: the banner's two slots and OpenInetChannel
// through IDispatch, each logged and handed on.
#include "CHostLog.h"
#include "CHostSite.h"
#include "kov/ComPtr.h"
#include "oleauto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds a site whose three handlers note what they receive in calls, so a test can compare what
// the channel asked for, what was logged and what was handed on.
class HostSiteTest : public ::testing::Test {
protected:
    HostSiteTest()
        : site(
              new CHostSite(log, CHostSite::Handlers{
                                     [this](const std::string& b) { calls.push_back("set " + b); },
                                     [this] { calls.push_back("clear"); },
                                     [this](const std::string& a) { calls.push_back("inet " + a); },
                                 })) {}

    // Calls the site as a late-bound caller does, with positional arguments and no named ones. The
    // arguments are taken by value, but copying a VARIANT copies just the string pointer, so the
    // caller still owns the string.
    HRESULT Invoke(DISPID id, WORD flags, std::vector<VARIANT> args) {
        DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        VARIANT result;
        return site->Invoke(id, IID_NULL, 0, flags, &params, &result, nullptr, nullptr);
    }
    // The string is allocated here, and whoever gets the VARIANT has to free it with VariantClear.
    static VARIANT String(const char16_t* text) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
        return v;
    }

    // The log and the calls stand before the site, so they are built first and destroyed last: the
    // site writes to the log and its handlers write to calls.
    CHostLog log;
    std::vector<std::string> calls;
    kov::ComPtr<CHostSite> site;
};

TEST_F(HostSiteTest, TheBannerSlotsAreEightAndNineAndEachCallIsLogged) {
    IHostBanner* banner = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IHostBanner, reinterpret_cast<void**>(&banner)), S_OK);
    using Slot = HRESULT (*)(IHostBanner*, LPCSTR);
    using Clear = HRESULT (*)(IHostBanner*);
    // An interface pointer points to an object whose first word is its table of functions. Calling
    // by index, with the object as the first argument, pins the binary layout that the channel
    // relies on; a call by name would still pass if the methods moved.
    void** table = *reinterpret_cast<void***>(banner);
    EXPECT_EQ(reinterpret_cast<Slot>(table[8])(banner, "C:\\B\\banner.bmp"), S_OK);
    EXPECT_EQ(reinterpret_cast<Clear>(table[9])(banner), S_OK);
    // A null name is accepted and reaches the handler as an empty string, hence the bare "set "
    // below.
    EXPECT_EQ(banner->SetBanner(nullptr), S_OK);
    banner->Release();
    EXPECT_EQ(calls, (std::vector<std::string>{"set C:\\B\\banner.bmp", "clear", "set "}));
    EXPECT_TRUE(log.Contains(0, "channel->host SetBanner(\"C:\\B\\banner.bmp\")"));
    EXPECT_TRUE(log.Contains(0, "channel->host ClearBanner()"));
}

TEST_F(HostSiteTest, OpenInetChannelIsDispidTwoWithOneString) {
    // All cases below share this one string through shallow copies, so it is cleared once, after
    // the last call.
    VARIANT address = String(u"http://s/r?DISCID=HL0001");
    EXPECT_EQ(Invoke(2, DISPATCH_METHOD, {address}), S_OK);
    EXPECT_EQ(calls, std::vector<std::string>{"inet http://s/r?DISCID=HL0001"});
    EXPECT_TRUE(log.Contains(0, "channel->host OpenInetChannel(\"http://s/r?DISCID=HL0001\")"));

    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 5;
    struct Case {
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
        HRESULT result;
    };
    // Each case differs from the accepted call in one point: the id, the kind of access, no
    // argument, one too many, or an argument of the wrong type.
    const Case refused[] = {
        {1, DISPATCH_METHOD, {address}, DISP_E_MEMBERNOTFOUND},
        {2, DISPATCH_PROPERTYGET, {address}, DISP_E_MEMBERNOTFOUND},
        {2, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
        {2, DISPATCH_METHOD, {address, address}, DISP_E_BADPARAMCOUNT},
        {2, DISPATCH_METHOD, {number}, DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(Invoke(c.id, c.flags, c.args), c.result) << c.id << " " << c.args.size();
    }
    EXPECT_EQ(calls.size(), 1u) << "a refused call reaches no handler";
    // The caller frees its arguments.
    VariantClear(&address);
}

TEST_F(HostSiteTest, TheNameOpenInetChannelGivesItsDispid) {
    // Written in lower case on purpose: the name is matched without regard to case.
    std::u16string name = u"openinetchannel";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    EXPECT_EQ(site->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 2);
    // SetBanner is reached through its slot in the banner interface and has no dispatch id, so its
    // name is unknown here. The id must then be overwritten too, not left at 2.
    std::u16string other = u"SetBanner";
    names[0] = other.data();
    EXPECT_EQ(site->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

// COM compares objects by their IUnknown pointer, so asking for IUnknown through either interface
// has to give the same address.
TEST_F(HostSiteTest, AnswersItsInterfacesWithOneIdentity) {
    IUnknown* fromDispatch = nullptr;
    IUnknown* fromBanner = nullptr;
    IDispatch* dispatch = nullptr;
    IHostBanner* banner = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    ASSERT_EQ(site->QueryInterface(IID_IHostBanner, reinterpret_cast<void**>(&banner)), S_OK);
    dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromDispatch));
    banner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromBanner));
    EXPECT_EQ(fromDispatch, fromBanner);
    // Starts out non-null, so that the check below can tell that a refused query clears the
    // pointer.
    void* none = &none;
    EXPECT_EQ(site->QueryInterface(IID_NULL, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Each of the four successful queries added a reference; the fixture's own pointer holds a
    // further one, so the site outlives this loop.
    for (IUnknown* held : {static_cast<IUnknown*>(dispatch), static_cast<IUnknown*>(banner),
                           fromDispatch, fromBanner}) {
        held->Release();
    }
}

} // namespace
