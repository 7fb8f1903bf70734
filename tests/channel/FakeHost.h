// The host's side of the channel, recorded: a site object (IDispatch with OpenInetChannel as
// DISPID 2, and IHostBanner) and a video player (IHostVideoPlayer, IHostChannelSelect,
// IHostErrorReport). Both write every call the channel makes into one journal, in order, and
// free the automation strings they are handed, as a host does.
#pragma once

#include "host/CINException.h"
#include "host/IHostBanner.h"
#include "host/IHostChannelSelect.h"
#include "host/IHostErrorReport.h"
#include "host/IHostVideoPlayer.h"
#include "kov/ComObject.h"
#include "oleauto.h"
#include "winnls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovtest {

// The 8-bit text of an automation string.
inline std::string TextOf(BSTR bstr) {
    // The length comes from the string itself, and SysStringLen gives 0 for a null one, so null
    // and empty both end as an empty text. This also keeps a length of 0 away from
    // WideCharToMultiByte, which rejects it.
    const int units = static_cast<int>(SysStringLen(bstr));
    if (units == 0) {
        return {};
    }
    // The first call only measures, as a character may need more than one byte in the code page.
    // With an explicit length no terminator is counted, so the text gets exactly its own bytes.
    std::string text(static_cast<size_t>(
                         WideCharToMultiByte(CP_ACP, 0, bstr, units, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_ACP, 0, bstr, units, text.data(), static_cast<int>(text.size()), nullptr,
                        nullptr);
    return text;
}

// Shared by the site and the player, so calls to the two stand in the order in which they were
// made.
struct HostJournal {
    std::vector<std::string> calls;
    // Runs after a call is recorded, with its name: where a test makes the host act during the
    // call (close the channel, throw).
    std::function<void(const std::string& call)> during;

    void Record(const std::string& call) {
        // Recorded before the hook runs, so the call stays in the journal even if the hook throws.
        calls.push_back(call);
        if (during) {
            // The hook may destroy the channel or cause further calls, which come back into Record
            // and append after this one. The name passed on is the caller's string and not the
            // vector's element, so growth of the vector does not disturb it.
            during(call);
        }
    }
    void Clear() { calls.clear(); }
};

// A CINException that counts its ends, so that a test sees it deleted once.
class CCountedINException : public CINException {
public:
    // The counter is only pointed to and must outlive the exception.
    CCountedINException(LONG code, LPCSTR message, int* deletions)
        : CINException(code, message), m_pDeletions(deletions) {}
    ~CCountedINException() override { ++*m_pDeletions; }
    int* m_pDeletions;
};

// Stands for the host's site. The public members are switches a test sets before the channel makes
// the call concerned; they are read at the time of that call.
class FakeSite : public kov::ComObject<IDispatch, IHostBanner> {
public:
    explicit FakeSite(std::shared_ptr<HostJournal> journal) : m_journal(std::move(journal)) {}

    bool offersBanner = true;
    bool offersDispatch = true;
    // Must be a success code: by the time it is returned the interface has been handed out and its
    // reference counted, and a caller that saw a failure would not release it.
    HRESULT bannerQueryResult = S_OK;   // the success code the banner query answers with
    HRESULT dispatchQueryResult = S_OK; // likewise for IDispatch
    HRESULT invokeResult = S_OK;        // what Invoke of OpenInetChannel returns

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        // The base class does the real query; this override only swaps the success code it answers
        // with.
        const HRESULT hr = ComObject::QueryInterface(riid, ppvObject);
        // A refused query keeps its own error, so the codes below apply only when the interface
        // was really given.
        if (hr != S_OK) {
            return hr;
        }
        if (IsEqualIID(riid, IID_IHostBanner)) {
            return bannerQueryResult;
        }
        if (IsEqualIID(riid, IID_IDispatch)) {
            return dispatchQueryResult;
        }
        return hr;
    }

    // The references held on the site beyond the test's own one.
    ULONG OutstandingReferences() {
        // Release returns the count that remains, so the pair reads it without changing it. With
        // the test and the window each holding one, it goes 2, 3, 2, and the result is 1. The test
        // must hold its own reference, or the Release would end the object.
        AddRef();
        return Release() - 1;
    }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT*, EXCEPINFO*, UINT*) override {
        // Gives for example "Invoke 2 flags=1 args=1", where 1 is DISPATCH_METHOD. Null parameters
        // count as no arguments.
        std::string call =
            "Invoke " + std::to_string(dispIdMember) + " flags=" + std::to_string(wFlags) +
            " args=" + std::to_string(pDispParams != nullptr ? pDispParams->cArgs : 0);
        // The text is added only for a single string argument; in other cases the count alone
        // tells what came.
        if (pDispParams != nullptr && pDispParams->cArgs == 1 &&
            pDispParams->rgvarg[0].vt == VT_BSTR) {
            // The string is read and not freed, since the arguments of Invoke stay the caller's.
            call += " " + TextOf(pDispParams->rgvarg[0].bstrVal);
        }
        m_journal->Record(call);
        return invokeResult;
    }

    // These satisfy the interface and refuse the call. They write nothing to the journal, so a
    // call to one of them shows only through its result.
    HRESULT Unused3() override { return E_NOTIMPL; }
    HRESULT Unused4() override { return E_NOTIMPL; }
    HRESULT Unused5() override { return E_NOTIMPL; }
    HRESULT Unused6() override { return E_NOTIMPL; }
    HRESULT Unused7() override { return E_NOTIMPL; }
    HRESULT SetBanner(LPCSTR lpszBanner) override {
        // A null banner gets a visible text, because a std::string cannot be built from a null
        // pointer.
        m_journal->Record(std::string("SetBanner ") +
                          (lpszBanner != nullptr ? lpszBanner : "(null)"));
        return S_OK;
    }
    HRESULT ClearBanner() override {
        m_journal->Record("ClearBanner");
        return S_OK;
    }

protected:
    // Each interface is a base of its own with its own address inside the object. The cast has to
    // pick that address before it becomes a void pointer, or calls would go through the wrong
    // table. Null means the interface is not offered.
    void* FindInterface(REFIID riid) override {
        if (offersDispatch && IsEqualIID(riid, IID_IDispatch)) {
            return static_cast<IDispatch*>(this);
        }
        if (offersBanner && IsEqualIID(riid, IID_IHostBanner)) {
            return static_cast<IHostBanner*>(this);
        }
        return nullptr;
    }

private:
    std::shared_ptr<HostJournal> m_journal;
};

class FakePlayer : public kov::ComObject<IHostVideoPlayer, IHostChannelSelect, IHostErrorReport> {
public:
    explicit FakePlayer(std::shared_ptr<HostJournal> journal) : m_journal(std::move(journal)) {}
    ~FakePlayer() override {
        // Lets a test see the player's end without holding a reference, which would itself prevent
        // it. The flag must outlive the player.
        if (destroyed != nullptr) {
            *destroyed = true;
        }
    }

    // These switches act at the query, so changing one does not take back an interface already
    // handed out.
    bool offersPlayer = true;
    bool offersChannelSelect = true;
    bool offersErrorReport = true;
    HRESULT selectSourceResult = S_OK;
    HRESULT openMediaResult = S_OK;
    // The call (by name, e.g. "OpenMedia") that throws a CCountedINException, and its deletions.
    std::string throwIn;
    // Rises when a thrown exception is deleted. It lies in the player, so the player must live
    // until then.
    int exceptionDeletions = 0;
    bool* destroyed = nullptr;

    ULONG OutstandingReferences() {
        // The same reading of the count as in FakeSite, again without the test's own reference.
        AddRef();
        return Release() - 1;
    }

    // As in the site, these refuse the call and leave no trace in the journal.
    HRESULT Unused3() override { return E_NOTIMPL; }
    HRESULT Unused4() override { return E_NOTIMPL; }
    HRESULT Unused5() override { return E_NOTIMPL; }
    HRESULT Unused6() override { return E_NOTIMPL; }
    HRESULT Unused7() override { return E_NOTIMPL; }
    HRESULT Unused9() override { return E_NOTIMPL; }
    HRESULT Unused11() override { return E_NOTIMPL; }
    HRESULT Unused13() override { return E_NOTIMPL; }
    HRESULT Unused15() override { return E_NOTIMPL; }
    HRESULT Unused21() override { return E_NOTIMPL; }
    HRESULT Unused22() override { return E_NOTIMPL; }
    HRESULT Unused23() override { return E_NOTIMPL; }
    HRESULT Unused24() override { return E_NOTIMPL; }
    HRESULT Unused25() override { return E_NOTIMPL; }
    HRESULT Unused26() override { return E_NOTIMPL; }

    HRESULT SetVideoLeft(LONG v) override { return Call("SetVideoLeft", {v}); }
    HRESULT SetVideoTop(LONG v) override { return Call("SetVideoTop", {v}); }
    HRESULT SetVideoWidth(LONG v) override { return Call("SetVideoWidth", {v}); }
    HRESULT SetVideoHeight(LONG v) override { return Call("SetVideoHeight", {v}); }
    HRESULT SetVideoMode(LONG v) override { return Call("SetVideoMode", {v}); }
    HRESULT SelectSource(LONG a, LONG b, LONG type) override {
        // Call answers S_OK, which is dropped here in favour of the result the test has chosen.
        Call("SelectSource", {a, b, type});
        return selectSourceResult;
    }
    HRESULT OpenMedia(BSTR file, HWND owner) override {
        // Copied out before the string is freed on the next line.
        const std::string text = TextOf(file);
        SysFreeString(file); // the player's to free
        // The owner is kept apart from the journal, whose text holds only the file.
        lastOpenOwner = owner;
        // Comes after the string is freed, because Record may throw and would otherwise leave it
        // unfreed.
        Record("OpenMedia " + text);
        return openMediaResult;
    }
    HRESULT PlayTitle(LONG title, LONG from, LONG to) override {
        return Call("PlayTitle", {title, from, to});
    }
    HRESULT PlayChapter(LONG title, LONG chapter, LONG from, LONG to) override {
        return Call("PlayChapter", {title, chapter, from, to});
    }
    HRESULT StopPlayback() override { return Call("StopPlayback", {}); }

    HRESULT SelectChannel(BSTR channel) override {
        const std::string text = TextOf(channel);
        // Freed before Record for the same reason as in OpenMedia.
        SysFreeString(channel);
        Record("SelectChannel " + text);
        return S_OK;
    }
    HRESULT ReportError(const INErrorRecord* error) override {
        // The code is written in decimal: 0x5A17 appears as 23063.
        Record("ReportError " + std::to_string(error->lCode) + " " + error->szMessage);
        return S_OK;
    }

    HWND lastOpenOwner = nullptr;

protected:
    void* FindInterface(REFIID riid) override {
        if (offersPlayer && IsEqualIID(riid, IID_IHostVideoPlayer)) {
            return static_cast<IHostVideoPlayer*>(this);
        }
        if (offersChannelSelect && IsEqualIID(riid, IID_IHostChannelSelect)) {
            return static_cast<IHostChannelSelect*>(this);
        }
        if (offersErrorReport && IsEqualIID(riid, IID_IHostErrorReport)) {
            return static_cast<IHostErrorReport*>(this);
        }
        return nullptr;
    }

private:
    // Builds the journal's line from the name and the numbers, each after a space: PlayTitle(1,
    // -1, -1) becomes "PlayTitle 1 -1 -1". It returns S_OK unless Record throws.
    HRESULT Call(const std::string& name, std::initializer_list<LONG> args) {
        std::string call = name;
        for (LONG a : args) {
            call += " " + std::to_string(a);
        }
        Record(call);
        return S_OK;
    }
    void Record(const std::string& call) {
        m_journal->Record(call);
        // Compares only the beginning, so "OpenMedia" matches whatever file follows, and
        // "SetVideo" would match every setter of that prefix. An empty throwIn has to be ruled out
        // first, as it begins any text.
        if (!throwIn.empty() && call.rfind(throwIn, 0) == 0) {
            // The call is in the journal already when this is thrown. The catcher owns the
            // exception and has to delete it.
            throw new CCountedINException(0x5A17, "The player lost the disc", &exceptionDeletions);
        }
    }

    std::shared_ptr<HostJournal> m_journal;
};

} // namespace kovtest
