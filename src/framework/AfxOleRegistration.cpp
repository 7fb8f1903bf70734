/*
 * Writes and removes the registry entries through which COM finds a control, property page or
 * server class, and registers type libraries. Each class registration first gets its type name and
 * module path, then gathers all its entries in a list, and only then lets WriteClass write them in
 * order, so a missing name or path leaves the registry untouched. Type names given by id come from
 * the current resource module, so the caller's module state must be current, while the path comes
 * from the instance passed in.
 */
#include "framework/AfxOleRegistration.h"

#include "combaseapi.h"
#include "framework/AfxFrameworkStrings.h"
#include "framework/AfxLoadString.h"
#include "oleauto.h"
#include "winbase.h"
#include "winnls.h"
#include "winreg.h"

#include <string>
#include <vector>

namespace {

constexpr DWORD kMenuString = 0;        // a plain menu item
constexpr DWORD kOnContainerMenu = 0x2; // the container lists the verb in its menu

// One value to write: the key below HKEY_CLASSES_ROOT, the value name (null: the default) and
// its text. A key without values is written with name and text null.
struct ClassesValue {
    std::string key;
    const char* name;
    std::string text;
    // Set for keys whose presence alone is the information, such as Control and Insertable:
    // WriteValue creates the key and sets no value.
    bool keyOnly = false;
};

std::string GuidText(REFGUID guid) {
    // The text is 32 hex digits, 4 hyphens and 2 braces, 38 characters, and the terminating zero
    // makes 39.
    OLECHAR wide[39] = {};
    StringFromGUID2(guid, wide, 39);
    return std::string(wide, wide + 38); // the text is ASCII
}

std::string ClassKey(REFCLSID clsid) {
    return "CLSID\\" + GuidText(clsid);
}

bool ModulePath(HINSTANCE instance, std::string* path) {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(instance, buffer, sizeof buffer);
    // A path that does not fit is cut and reported with the buffer's full size, so that length
    // counts as failure; otherwise a truncated path would be registered.
    if (length == 0 || length >= sizeof buffer) {
        return false;
    }
    *path = buffer;
    return true;
}

std::u16string Wide(const std::string& text) {
    // The length -1 makes the count include the terminating zero: "abc" gives 4 units, and the
    // last resize leaves 3. A result of 0 means the conversion failed and gives an empty string.
    const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), units);
    wide.resize(static_cast<size_t>(units - 1));
    return wide;
}

const char* ThreadingModel(int flags) {
    const bool apartment = (flags & afxRegApartmentThreading) != 0;
    const bool free = (flags & afxRegFreeThreading) != 0;
    if (apartment && free) {
        return "Both";
    }
    if (apartment) {
        return "Apartment";
    }
    // Null means neither flag was set; AddServerValues then leaves ThreadingModel out, which COM
    // takes as a class for the main thread's apartment.
    return free ? "Free" : nullptr;
}

bool WriteValue(const ClassesValue& value) {
    HKEY key = nullptr;
    // Opens the key when it exists and creates missing parents, so registering again overwrites
    // the old values.
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, value.key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    LONG result = ERROR_SUCCESS;
    if (!value.keyOnly) {
        result = RegSetValueExA(key, value.name, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value.text.c_str()),
                                static_cast<DWORD>(value.text.size() + 1));
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool DeleteTree(const std::string& key) {
    const LONG result = RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
    // A key that is already gone counts as removed, so unregistering twice succeeds, and a
    // rollback may run before every key was made.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// Writes every value, or on the first failure removes the class's keys again.
BOOL WriteClass(REFCLSID clsid, LPCSTR progId, const std::vector<ClassesValue>& values) {
    for (const ClassesValue& value : values) {
        if (!WriteValue(value)) {
            // This removes the whole trees, including entries left by an earlier registration of
            // the same class.
            AfxOleUnregisterClass(clsid, progId);
            return FALSE;
        }
    }
    return TRUE;
}

// The values every in-process class has: its type name, its module and threading model.
void AddServerValues(std::vector<ClassesValue>* values, const std::string& classKey,
                     const std::string& typeName, const std::string& path, int flags) {
    values->push_back({classKey, nullptr, typeName});
    values->push_back({classKey + "\\InprocServer32", nullptr, path});
    if (const char* model = ThreadingModel(flags)) {
        values->push_back({classKey + "\\InprocServer32", "ThreadingModel", model});
    }
}

void AddProgIdValues(std::vector<ClassesValue>* values, const std::string& classKey,
                     const std::string& progId, const std::string& typeName, REFCLSID clsid) {
    // The link runs both ways: the class key names the ProgID, and the ProgID's CLSID key leads
    // back to the class.
    values->push_back({classKey + "\\ProgID", nullptr, progId});
    values->push_back({progId, nullptr, typeName});
    values->push_back({progId + "\\CLSID", nullptr, GuidText(clsid)});
}

} // namespace

AfxControlVerb AfxPropertiesVerb() {
    return {0, AfxLoadFrameworkString(AFX_IDS_PROPERTIES_VERB), kMenuString, kOnContainerMenu};
}

BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, LPCSTR progId, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid,
                                WORD wVerMajor, WORD wVerMinor) {
    const std::string typeName = AfxLoadString(idTypeName);
    std::string path;
    if (typeName.empty() || !ModulePath(instance, &path)) {
        return FALSE;
    }
    const std::string classKey = ClassKey(clsid);
    std::vector<ClassesValue> values;
    AddServerValues(&values, classKey, typeName, path, nRegFlags);
    if (progId != nullptr) {
        AddProgIdValues(&values, classKey, progId, typeName, clsid);
    }
    values.push_back(
        {classKey + "\\ToolboxBitmap32", nullptr, path + ", " + std::to_string(idBitmap)});
    values.push_back({classKey + "\\MiscStatus", nullptr, "0"});
    // Subkey 1 holds the status for the content aspect, DVASPECT_CONTENT, and the 0 above serves
    // the other aspects. The number is written in decimal: 0x20191 becomes 131473.
    values.push_back({classKey + "\\MiscStatus\\1", nullptr, std::to_string(dwMiscStatus)});
    values.push_back({classKey + "\\TypeLib", nullptr, GuidText(tlid)});
    values.push_back({classKey + "\\Version", nullptr,
                      std::to_string(wVerMajor) + "." + std::to_string(wVerMinor)});
    values.push_back({classKey + "\\Control", nullptr, {}, true});
    if ((nRegFlags & afxRegInsertable) != 0) {
        values.push_back({classKey + "\\Insertable", nullptr, {}, true});
    }
    const AfxControlVerb verb = AfxPropertiesVerb();
    // With the values of AfxPropertiesVerb this writes "&Properties,0,2" under the subkey 0 of
    // Verb.
    values.push_back(
        {classKey + "\\Verb\\" + std::to_string(verb.number), nullptr,
         verb.name + "," + std::to_string(verb.menuFlags) + "," + std::to_string(verb.attributes)});
    return WriteClass(clsid, progId, values);
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT idTypeName,
                                     int nRegFlags) {
    const std::string typeName = AfxLoadString(idTypeName);
    std::string path;
    if (typeName.empty() || !ModulePath(instance, &path)) {
        return FALSE;
    }
    std::vector<ClassesValue> values;
    AddServerValues(&values, ClassKey(clsid), typeName, path, nRegFlags);
    // Without a ProgID, a rollback touches the class key alone.
    return WriteClass(clsid, nullptr, values);
}

BOOL AfxOleRegisterServerClass(HINSTANCE instance, REFCLSID clsid, LPCSTR progId, LPCSTR typeName,
                               int nRegFlags) {
    std::string path;
    // The null test must stay first, because the next one reads the first character and the name
    // later becomes a std::string.
    if (typeName == nullptr || *typeName == '\0' || !ModulePath(instance, &path)) {
        return FALSE;
    }
    const std::string classKey = ClassKey(clsid);
    std::vector<ClassesValue> values;
    AddServerValues(&values, classKey, typeName, path, nRegFlags);
    if (progId != nullptr) {
        AddProgIdValues(&values, classKey, progId, typeName, clsid);
    }
    return WriteClass(clsid, progId, values);
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCSTR progId) {
    bool removed = DeleteTree(ClassKey(clsid));
    // An empty ProgID must not reach DeleteTree, where it would name HKEY_CLASSES_ROOT itself and
    // not a key below it.
    if (progId != nullptr && *progId != '\0') {
        // DeleteTree stands before the && so that the ProgID is removed even when removing the
        // class key failed.
        removed = DeleteTree(progId) && removed;
    }
    return removed ? TRUE : FALSE;
}

BOOL AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID tlid, LPCSTR fileName, LPCSTR helpDir) {
    std::string path;
    if (!ModulePath(instance, &path)) {
        return FALSE;
    }
    if (fileName != nullptr) {
        const size_t slash = path.find_last_of('\\');
        // Replaces the module's file name and keeps its directory: C:\A\B.OCX with X.TLB gives
        // C:\A\X.TLB. A path without a backslash becomes the file name alone.
        path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + fileName;
    }
    const std::u16string widePath = Wide(path);
    ITypeLib* library = nullptr;
    if (FAILED(LoadTypeLib(widePath.c_str(), &library))) {
        return FALSE;
    }
    bool isThatLibrary = false;
    TLIBATTR* attributes = nullptr;
    if (SUCCEEDED(library->GetLibAttr(&attributes))) {
        // The library found at the path must carry the expected id, or another library would be
        // registered in its place. The comparison comes before the release, which ends the
        // attributes' life.
        isThatLibrary = IsEqualGUID(attributes->guid, tlid);
        library->ReleaseTLibAttr(attributes);
    }
    // Stays a failure when the attributes cannot be read or the id differs, so both cases release
    // the library and return FALSE.
    HRESULT result = E_FAIL;
    if (isThatLibrary) {
        const std::u16string wideHelpDir = helpDir != nullptr ? Wide(helpDir) : std::u16string();
        result = RegisterTypeLib(library, widePath.c_str(),
                                 helpDir != nullptr ? wideHelpDir.c_str() : nullptr);
    }
    library->Release();
    return SUCCEEDED(result) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid) {
    // Names the 64-bit registration of exactly this version and language; the others are not asked
    // to go.
    return SUCCEEDED(UnRegTypeLib(tlid, wVerMajor, wVerMinor, lcid, SYS_WIN64)) ? TRUE : FALSE;
}
