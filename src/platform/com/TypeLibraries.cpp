// Type libraries: loading a module's table library, and its registration under
// HKEY_CLASSES_ROOT\TypeLib and HKEY_CLASSES_ROOT\Interface.
#include "kov/ComPtr.h"
#include "kov/TypeLibTable.h"
#include "platform/com/ClassesRoot.h"
#include "platform/com/GuidText.h"
#include "platform/com/WideText.h"
#include "winbase.h"

#include <strings.h>

#include <cstdio>

namespace {

// Nothing here runs another system's files, so the library path is registered for this one.
constexpr char kPlatformSubKey[] = "linux";
// The marshaller of automation interfaces, which their registration names.
constexpr char kAutomationProxyStub[] = "{00020424-0000-0000-C000-000000000046}";

// Lower case, without prefix or padding, as the keys under TypeLib spell numbers: 1033 becomes
// "409" and 0 becomes "0".
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Both parts are hexadecimal, so version 1.10 is registered as "1.a". Registration, loading and
// removal all build the text here and so agree on it.
std::string VersionText(WORD major, WORD minor) {
    return Hex(major) + "." + Hex(minor);
}

std::string LibraryKey(REFGUID libid) {
    return "TypeLib\\" + kov::GuidText::Format(libid);
}

std::string VersionKey(REFGUID libid, WORD major, WORD minor) {
    return LibraryKey(libid) + "\\" + VersionText(major, minor);
}

std::string Narrow(BSTR text) {
    return kov::WideText::ToNarrow(text);
}

// The folder part of a DOS path, without its last backslash.
std::string FolderOf(const std::string& path) {
    // "C:\\lib\\a.tlb" gives "C:\\lib"; a bare file name gives an empty folder. Forward slashes
    // are accepted as separators too.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Dispatch interfaces always qualify, others only when marked dual or automation compatible,
// because the marshaller named in the registration handles just such interfaces.
bool IsRegisteredInterface(const TYPEATTR& attr) {
    return attr.typekind == TKIND_DISPATCH ||
           (attr.typekind == TKIND_INTERFACE &&
            (attr.wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)) != 0);
}

// True also means that the type needs no registration, so the caller's loop passes over coclasses,
// enums and the like. False means that the attributes could not be had or a write failed.
bool RegisterInterface(ITypeInfo* info, const std::string& libid, const std::string& version) {
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) {
        return false;
    }
    bool written = true;
    if (IsRegisteredInterface(*attr)) {
        BSTR name = nullptr;
        info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
        const std::string key = "Interface\\" + kov::GuidText::Format(attr->guid);
        // The chain stops at the first write that fails; the values written before it stay in the
        // registry.
        written = kov::ClassesRoot::WriteString(key, nullptr, Narrow(name)) &&
                  kov::ClassesRoot::WriteString(key + "\\ProxyStubClsid32", nullptr,
                                                kAutomationProxyStub) &&
                  kov::ClassesRoot::WriteString(key + "\\TypeLib", nullptr, libid) &&
                  kov::ClassesRoot::WriteString(key + "\\TypeLib", "Version", version);
        SysFreeString(name);
    }
    // Reached whether or not the type was registered, so the attributes are released on both
    // paths.
    info->ReleaseTypeAttr(attr);
    return written;
}

bool RegisterLibraryKey(ITypeLib* library, const TLIBATTR& attr, const std::string& fullPath,
                        const std::string& helpDir) {
    BSTR name = nullptr;
    BSTR doc = nullptr;
    library->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    // The description is preferred as the title. SysStringLen gives 0 for a null string too, so a
    // library with no help text falls back to its name.
    const std::string title = SysStringLen(doc) > 0 ? Narrow(doc) : Narrow(name);
    SysFreeString(name);
    SysFreeString(doc);
    const std::string key = VersionKey(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum);
    // Everything hangs below the version key, the module path as <lcid>\linux, which is where
    // LoadRegTypeLib looks for it. Removing the version key thus removes all of it.
    return kov::ClassesRoot::WriteString(key, nullptr, title) &&
           kov::ClassesRoot::WriteString(key + "\\FLAGS", nullptr, Hex(attr.wLibFlags)) &&
           kov::ClassesRoot::WriteString(key + "\\HELPDIR", nullptr, helpDir) &&
           kov::ClassesRoot::WriteString(key + "\\" + Hex(attr.lcid) + "\\" + kPlatformSubKey,
                                         nullptr, fullPath);
}

// Ignores case, since identifiers and hexadecimal versions in the registry may be spelled either
// way. A missing value matches nothing.
bool SameText(const std::optional<std::string>& value, const std::string& expected) {
    return value && strcasecmp(value->c_str(), expected.c_str()) == 0;
}

} // namespace

HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
    if (pptlib == nullptr) {
        return E_INVALIDARG;
    }
    *pptlib = nullptr;
    const std::string path = kov::WideText::ToNarrow(szFile);
    if (path.empty()) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    const HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    // The export is data, not a function: its address is that of the table, which stays valid only
    // while the module is loaded.
    const auto* table = reinterpret_cast<const kov::TypeLibTable*>(
        GetProcAddress(module, KOV_TYPELIB_RESOURCE_NAME));
    if (table == nullptr) {
        FreeLibrary(module);
        return TYPE_E_CANTLOADLIBRARY;
    }
    const HRESULT made = kov::CreateTypeLibFromTable(*table, module, pptlib);
    if (FAILED(made)) {
        // After success the library frees the module with its last reference, so it is freed here
        // only when no library was made.
        FreeLibrary(module);
    }
    return made;
}

// Resolves the version key to a path and hands it to LoadTypeLib. The version must match exactly;
// a newer minor version is not searched for.
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                       ITypeLib** pptlib) {
    if (pptlib == nullptr) {
        return E_INVALIDARG;
    }
    *pptlib = nullptr;
    const std::string version = VersionKey(rguid, wVerMajor, wVerMinor);
    std::optional<std::string> path =
        kov::ClassesRoot::ReadString(version + "\\" + Hex(lcid) + "\\" + kPlatformSubKey);
    // Falls back to the language-neutral entry: for lcid 1033 "409\\linux" is tried first, then
    // "0\\linux". A value that is present but empty does not fall back and ends as not registered.
    if (!path) {
        path = kov::ClassesRoot::ReadString(version + "\\0\\" + kPlatformSubKey);
    }
    if (!path || path->empty()) {
        return TYPE_E_LIBNOTREGISTERED;
    }
    const std::u16string wide = kov::WideText::ToWide(*path);
    return LoadTypeLib(wide.c_str(), pptlib);
}

HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (ptlib == nullptr || szFullPath == nullptr) {
        return E_INVALIDARG;
    }
    TLIBATTR* attr = nullptr;
    if (FAILED(ptlib->GetLibAttr(&attr))) {
        return E_OUTOFMEMORY;
    }
    const std::string fullPath = kov::WideText::ToNarrow(szFullPath);
    // A null help folder means the library's own folder, whereas an empty string is registered as
    // given.
    const std::string helpDir =
        szHelpDir != nullptr ? kov::WideText::ToNarrow(szHelpDir) : FolderOf(fullPath);
    const std::string libid = kov::GuidText::Format(attr->guid);
    const std::string version = VersionText(attr->wMajorVerNum, attr->wMinorVerNum);
    bool written = RegisterLibraryKey(ptlib, *attr, fullPath, helpDir);
    // The identifier and version were copied into strings above because the attributes are gone
    // from here on, while the loop still needs both.
    ptlib->ReleaseTLibAttr(attr);
    // Stops at the first type that fails. Keys already written are not rolled back.
    for (UINT i = 0; written && i < ptlib->GetTypeInfoCount(); ++i) {
        kov::ComPtr<ITypeInfo> info;
        written = SUCCEEDED(ptlib->GetTypeInfo(i, info.Put())) &&
                  RegisterInterface(info.Get(), libid, version);
    }
    return written ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT UnRegTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID /*lcid*/,
                     SYSKIND /*syskind*/) {
    const std::string versionKey = VersionKey(libID, wVerMajor, wVerMinor);
    // DeleteTree treats a missing key as deleted, so without this check removing an unregistered
    // version would report success.
    if (!kov::ClassesRoot::Exists(versionKey)) {
        return TYPE_E_REGISTRYACCESS;
    }
    // The interfaces that name this library and version, found in the registry itself, so that
    // a library whose module is gone can still be removed.
    const std::string libid = kov::GuidText::Format(libID);
    const std::string version = VersionText(wVerMajor, wVerMinor);
    bool removed = true;
    // SubKeys returns a finished list, so deleting keys in the loop cannot shift the registry's
    // enumeration and skip entries.
    for (const std::string& iid : kov::ClassesRoot::SubKeys("Interface")) {
        const std::string typeLibKey = "Interface\\" + iid + "\\TypeLib";
        // Both must match: an interface that now belongs to another version of the library keeps
        // its registration.
        if (SameText(kov::ClassesRoot::ReadString(typeLibKey), libid) &&
            SameText(kov::ClassesRoot::ReadString(typeLibKey, "Version"), version)) {
            // The deletion stands before the && so that it still runs after an earlier failure;
            // one stubborn key does not stop the rest from being removed.
            removed = kov::ClassesRoot::DeleteTree("Interface\\" + iid) && removed;
        }
    }
    removed = kov::ClassesRoot::DeleteTree(versionKey) && removed;
    // The library's own key goes only with its last version, so that other registered versions
    // survive.
    if (kov::ClassesRoot::SubKeys(LibraryKey(libID)).empty()) {
        removed = kov::ClassesRoot::DeleteTree(LibraryKey(libID)) && removed;
    }
    return removed ? S_OK : TYPE_E_REGISTRYACCESS;
}
