// The document of one page load in a web control: it holds the user-interface handler that the
// container installed, for the control to ask.
#pragma once

#include "mshtmhst.h"

namespace kov::detail {

class HtmlDocument final : public IHTMLDocument2, public ICustomDoc {
public:
    // Starts with one reference, the caller's.
    HtmlDocument() = default;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetUIHandler(IDocHostUIHandler* pUIHandler) override;

    // The installed handler (no reference added), or null.
    IDocHostUIHandler* UIHandler() const { return m_uiHandler; }

private:
    ~HtmlDocument();

    ULONG m_refs = 1;
    IDocHostUIHandler* m_uiHandler = nullptr;
};

} // namespace kov::detail
