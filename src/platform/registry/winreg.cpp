/*
 * Implements the registry calls on top of the handle table and the store. A call looks up its
 * handle, checks parameters and rights, then runs a callback in the store's Read or Modify, where
 * the handle's path is walked again from the top. Keys are therefore never held between calls, and
 * one deleted in the meantime is noticed as ERROR_KEY_DELETED. Queries copy their result out of
 * the callback before filling the caller's buffers. Write denials are checked separately from the
 * rights a handle was granted.
 */
#include "winreg.h"

#include "platform/registry/RegistryHandles.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryWriteDenials.h"

#include <cstring>
#include <iterator>

namespace {

using kov::KeyPath;
using kov::OpenKey;
using kov::RegistryKey;
using kov::RegistryPath;
using kov::RegistryStore;

// The generic rights a caller may ask for, and what they mean for a key.
constexpr REGSAM kGenericRead = 0x80000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericAll = 0x10000000;
constexpr REGSAM kMaximumAllowed = 0x02000000;

// Maps requested rights to the ones a handle stores. Specific bits outside KEY_ALL_ACCESS are
// dropped, and generic bits are replaced by what they stand for, so later checks need to know only
// the specific ones. A request of kGenericRead alone yields exactly KEY_READ, and 0 yields a
// handle with no rights.
REGSAM EffectiveAccess(REGSAM requested) {
    REGSAM access = requested & KEY_ALL_ACCESS;
    if ((requested & (kGenericAll | kMaximumAllowed)) != 0) {
        access |= KEY_ALL_ACCESS;
    }
    if ((requested & kGenericRead) != 0) {
        access |= KEY_READ;
    }
    if ((requested & kGenericWrite) != 0) {
        access |= KEY_WRITE;
    }
    return access;
}

bool Allows(const OpenKey& key, REGSAM needed) {
    // Every needed bit must be present; sharing just one of several isn't enough.
    return (key.access & needed) == needed;
}

// A null name and "" mean the same: the default value for value calls, the key itself for subkey
// paths.
std::string_view NameOrDefault(LPCSTR name) {
    return name == nullptr ? std::string_view() : std::string_view(name);
}

// A template so that one walk serves both const and changeable trees. An empty path returns top
// itself, and the first missing name ends the walk with null.
template <typename Key> Key* FindPath(Key& top, const KeyPath& path) {
    Key* key = &top;
    for (const std::string& name : path) {
        key = key->FindSubKey(name);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

KeyPath Concat(const KeyPath& base, const KeyPath& rest) {
    KeyPath path = base;
    path.insert(path.end(), rest.begin(), rest.end());
    return path;
}

// The rights that change a key, which a read-only key does not grant.
constexpr REGSAM kChangeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE;

bool IsReadOnly(const KeyPath& path) {
    return kov::RegistryWriteDenials::Instance().Covers(path);
}

// Whether removing the key at path, or emptying it, would change a read-only key: the key
// itself or an existing one below it.
bool RemovalTouchesReadOnlyKey(const RegistryKey& top, const KeyPath& path) {
    if (IsReadOnly(path)) {
        return true;
    }
    // DeniedBelow returns copies, so its mutex is free again during the walk. Callers are already
    // inside Modify, so the order is the store's mutex, then the denials' mutex; code holding the
    // latter must not call the store. A denied key that doesn't exist doesn't block the removal.
    for (const KeyPath& denied : kov::RegistryWriteDenials::Instance().DeniedBelow(path)) {
        if (FindPath(top, denied) != nullptr) {
            return true;
        }
    }
    return false;
}

// The key an opened handle names. A predefined key always exists (an alias such as
// HKEY_CLASSES_ROOT may have nothing stored yet); any other key may have been deleted since.
const RegistryKey* FindOpenKey(const RegistryKey& top, const OpenKey& key, LONG& error) {
    // Static, because the returned pointer must outlive this function. It is const and shared, so
    // nothing can be stored in it.
    static const RegistryKey emptyRoot("");
    const RegistryKey* found = FindPath(top, key.path);
    if (found == nullptr) {
        error = key.isRoot ? ERROR_SUCCESS : ERROR_KEY_DELETED;
        return key.isRoot ? &emptyRoot : nullptr;
    }
    return found;
}

// Runs `use` on the key an opened handle names, under the store's read lock; the error of a
// key that is gone otherwise.
template <typename Use> LONG ReadOpenKey(const OpenKey& opened, Use use) {
    // The store's mutex is held while `use` runs, so `use` must not call the store again and must
    // copy out whatever it wants to keep.
    return RegistryStore::System()->Read([&](const RegistryKey& top) -> LONG {
        LONG error = ERROR_SUCCESS;
        const RegistryKey* key = FindOpenKey(top, opened, error);
        return key != nullptr ? use(*key) : error;
    });
}

// For a change: the key an opened handle names, a predefined one created when missing.
RegistryKey* FindOpenKeyForChange(RegistryKey& top, const OpenKey& key) {
    // Null comes back only for an ordinary key that is gone; callers turn it into
    // ERROR_KEY_DELETED.
    RegistryKey* found = FindPath(top, key.path);
    if (found != nullptr || !key.isRoot) {
        return found;
    }
    found = &top;
    // Creates each missing level: for HKEY_CLASSES_ROOT that means Software and Classes below
    // HKEY_LOCAL_MACHINE. This is a change to the tree, saved only if the callback succeeds and
    // sets its changed flag.
    for (const std::string& name : key.path) {
        found = &found->CreateSubKey(name);
    }
    return found;
}

// Copies stored bytes out the way the query calls do: the size always, the data only when the
// caller's buffer holds all of it (ERROR_MORE_DATA otherwise, the buffer untouched).
LONG CopyData(const std::vector<BYTE>& stored, LPBYTE data, LPDWORD cbData) {
    if (cbData == nullptr) {
        return ERROR_SUCCESS;
    }
    const auto size = static_cast<DWORD>(stored.size());
    // Six stored bytes and room for four: *cbData becomes 6 and the caller can retry with that
    // size. A null data pointer skips this test, so it is a pure size query that succeeds.
    if (data != nullptr && *cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (data != nullptr && size > 0) {
        std::memcpy(data, stored.data(), size);
    }
    *cbData = size;
    return ERROR_SUCCESS;
}

// Copies a name with its NUL when it fits in *cchName characters, and sets its length.
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD cchName) {
    // The NUL needs room too: "Run" fits when *cchName is at least 4, and 3 is then stored as its
    // length. When it doesn't fit, *cchName keeps its old value.
    if (*cchName <= name.size()) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *cchName = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

std::optional<OpenKey> Lookup(HKEY key) {
    return kov::RegistryHandles::Instance().Find(key);
}

} // namespace

// Opens an existing key and never creates one. *result is cleared before anything can fail, so a
// caller that ignores the error holds a null handle, not an old one.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    const std::optional<OpenKey> base = Lookup(key);
    if (!base) {
        return ERROR_INVALID_HANDLE;
    }
    const std::optional<KeyPath> rest = RegistryPath::SplitSubKey(NameOrDefault(subKey));
    if (!rest) {
        // A malformed path can't name an existing key, so it is reported as not found.
        return ERROR_FILE_NOT_FOUND;
    }
    // An empty subkey on a predefined key gives a handle that is still a root, with its own access
    // rights. Anything below a root is an ordinary key that must exist.
    OpenKey opened{Concat(base->path, *rest), EffectiveAccess(access),
                   base->isRoot && rest->empty()};
    if (!opened.isRoot) {
        const LONG found = RegistryStore::System()->Read([&](const RegistryKey& top) {
            return FindPath(top, opened.path) != nullptr ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
        if (found != ERROR_SUCCESS) {
            return found;
        }
    }
    // Comes after the existence check, so a denied key that is missing gives ERROR_FILE_NOT_FOUND.
    // Opening a denied key for reading alone succeeds.
    if ((opened.access & kChangeRights) != 0 && IsReadOnly(opened.path)) {
        return ERROR_ACCESS_DENIED;
    }
    *result = kov::RegistryHandles::Instance().Add(std::move(opened));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD cbData) {
    const std::optional<OpenKey> opened = Lookup(key);
    if (!opened) {
        return ERROR_INVALID_HANDLE;
    }
    // A buffer without a size can't be filled within bounds. Both pointers null is allowed and
    // just tests whether the value exists.
    if (reserved != nullptr || (data != nullptr && cbData == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!Allows(*opened, KEY_QUERY_VALUE)) {
        return ERROR_ACCESS_DENIED;
    }
    kov::RegistryValue value;
    const LONG found = ReadOpenKey(*opened, [&](const RegistryKey& k) {
        const kov::RegistryValue* stored = k.FindValue(NameOrDefault(name));
        if (stored == nullptr) {
            return ERROR_FILE_NOT_FOUND;
        }
        // Copied while the store is locked, because `stored` points into a tree that the next
        // refresh may free.
        value = *stored;
        return ERROR_SUCCESS;
    });
    if (found != ERROR_SUCCESS) {
        return found;
    }
    // Set before the data is copied, so the type is known even when the call ends with
    // ERROR_MORE_DATA.
    if (type != nullptr) {
        *type = value.type;
    }
    return CopyData(value.data, data, cbData);
}

LONG RegCloseKey(HKEY key) {
    return kov::RegistryHandles::Instance().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Opens the key, creating each missing level on the way. The existence test and the creation share
// one Modify call, so no other process using the file lock can slip in between them.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*cls*/, DWORD /*options*/,
                     REGSAM access, void* /*security*/, PHKEY result, LPDWORD disposition) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    const std::optional<OpenKey> base = Lookup(key);
    if (!base) {
        return ERROR_INVALID_HANDLE;
    }
    const std::optional<KeyPath> rest = RegistryPath::SplitSubKey(NameOrDefault(subKey));
    // Checked before anything is created, so the tree can't grow past the depth that Parse
    // accepts.
    if (!rest || base->path.size() + rest->size() > kov::kMaxKeyDepth) {
        return ERROR_INVALID_PARAMETER;
    }
    const KeyPath fullPath = Concat(base->path, *rest);
    const REGSAM granted = EffectiveAccess(access);
    const bool readOnly = IsReadOnly(fullPath);
    if (readOnly && (granted & kChangeRights) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    bool createdAny = false;
    const LONG changed = RegistryStore::System()->Modify([&](RegistryKey& top, bool& changedTree) {
        // Must be asked before the next line, which creates a missing predefined key and would
        // hide that the tree changed.
        const bool baseExisted = FindPath(top, base->path) != nullptr;
        RegistryKey* parent = FindOpenKeyForChange(top, *base);
        if (parent == nullptr) {
            return ERROR_KEY_DELETED;
        }
        const bool missing = FindPath(*parent, *rest) == nullptr;
        // The create right on the base handle matters only if something is missing; opening an
        // existing path works without it. An empty subkey is never missing, as the walk returns
        // the parent itself.
        if (missing && (readOnly || !Allows(*base, KEY_CREATE_SUB_KEY))) {
            return ERROR_ACCESS_DENIED;
        }
        for (const std::string& name : *rest) {
            bool created = false;
            parent = &parent->CreateSubKey(name, &created);
            // With "a\b" where only b is new, the first round leaves this false and the second
            // sets it, so one new level is enough to report REG_CREATED_NEW_KEY.
            createdAny = createdAny || created;
        }
        // A predefined key created just now needs saving as well. It isn't counted in createdAny,
        // so with an empty subkey the disposition is REG_OPENED_EXISTING_KEY.
        changedTree = createdAny || !baseExisted;
        return ERROR_SUCCESS;
    });
    if (changed != ERROR_SUCCESS) {
        return changed;
    }
    if (disposition != nullptr) {
        *disposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    *result = kov::RegistryHandles::Instance().Add(
        OpenKey{fullPath, granted, base->isRoot && rest->empty()});
    return ERROR_SUCCESS;
}

// Stores a value, overwriting one of the same name. Type and bytes are kept as given, with no
// check that they suit each other.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD cbData) {
    const std::optional<OpenKey> opened = Lookup(key);
    if (!opened) {
        return ERROR_INVALID_HANDLE;
    }
    const std::string_view valueName = NameOrDefault(name);
    if (!RegistryPath::IsValidValueName(valueName) || (data == nullptr && cbData > 0) ||
        cbData > kov::kMaxValueSize) {
        return ERROR_INVALID_PARAMETER;
    }
    // The denial is tested on each call, not just at opening, because it may have been added after
    // this handle was given out.
    if (!Allows(*opened, KEY_SET_VALUE) || IsReadOnly(opened->path)) {
        return ERROR_ACCESS_DENIED;
    }
    // Null data is possible here only with a zero size, which makes an empty range and stores an
    // empty value.
    std::vector<BYTE> bytes(data, data + cbData);
    return RegistryStore::System()->Modify([&](RegistryKey& top, bool& changed) {
        RegistryKey* k = FindOpenKeyForChange(top, *opened);
        if (k == nullptr) {
            return ERROR_KEY_DELETED;
        }
        const kov::RegistryValue* old = k->FindValue(valueName);
        // Decided before SetValue, which overwrites `old` in place and takes the contents of
        // bytes. Setting an identical value leaves the file unwritten, and a name that differs
        // only in case counts as identical.
        changed = old == nullptr || old->type != type || old->data != bytes;
        k->SetValue(valueName, type, std::move(bytes));
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    const std::optional<OpenKey> opened = Lookup(key);
    if (!opened) {
        return ERROR_INVALID_HANDLE;
    }
    if (!Allows(*opened, KEY_SET_VALUE) || IsReadOnly(opened->path)) {
        return ERROR_ACCESS_DENIED;
    }
    return RegistryStore::System()->Modify([&](RegistryKey& top, bool& changed) {
        // Uses the plain walk, since deleting from a predefined key with nothing stored is no
        // reason to create it.
        RegistryKey* k = FindPath(top, opened->path);
        if (k == nullptr) {
            return opened->isRoot ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        }
        changed = k->DeleteValue(NameOrDefault(name));
        // A missing value leaves changed false and returns an error, and either is enough to keep
        // the file from being written.
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// Deletes a subkey with all that lies below it, or, when no subkey is named, empties the key and
// leaves it in place.
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey) {
    const std::optional<OpenKey> opened = Lookup(key);
    if (!opened) {
        return ERROR_INVALID_HANDLE;
    }
    const std::optional<KeyPath> rest = RegistryPath::SplitSubKey(NameOrDefault(subKey));
    if (!rest) {
        return ERROR_FILE_NOT_FOUND;
    }
    // Emptying the key itself needs the rights on this handle; a subkey is opened afresh.
    if (rest->empty() && !Allows(*opened, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE)) {
        return ERROR_ACCESS_DENIED;
    }
    return RegistryStore::System()->Modify([&](RegistryKey& top, bool& changed) {
        RegistryKey* k = FindPath(top, opened->path);
        if (k == nullptr) {
            // A predefined key with nothing stored is already empty, so emptying it succeeds, but
            // no subkey can be found there.
            return opened->isRoot ? (rest->empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND)
                                  : ERROR_KEY_DELETED;
        }
        // Denials are kept as full paths from the top, so the check needs the joined path, while
        // the walk below starts at k.
        const KeyPath target = Concat(opened->path, *rest);
        if (rest->empty()) {
            if (RemovalTouchesReadOnlyKey(top, target)) {
                return ERROR_ACCESS_DENIED;
            }
            // Read before Clear, so that emptying an empty key doesn't rewrite the file.
            changed = !k->Values().empty() || k->SubKeyCount() > 0;
            k->Clear();
            return ERROR_SUCCESS;
        }
        // For "a\b\c" this is {a, b}, and c is the name to delete from that parent. The subkey
        // isn't empty here, so end() - 1 is valid.
        const KeyPath parentPath(rest->begin(), rest->end() - 1);
        RegistryKey* parent = FindPath(*k, parentPath);
        // Existence is settled before the denial check, so a missing subkey is reported as not
        // found even under a denied key.
        if (parent == nullptr || parent->FindSubKey(rest->back()) == nullptr) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (RemovalTouchesReadOnlyKey(top, target)) {
            return ERROR_ACCESS_DENIED;
        }
        changed = parent->DeleteSubKey(rest->back());
        return ERROR_SUCCESS;
    });
}

// Returns the subkey at one position. Each call sorts out the position anew, so a key added or
// deleted between calls shifts those after it; deleting while counting upwards would skip keys.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD cchName, LPDWORD reserved, LPSTR cls,
                   LPDWORD cchClass, void* lastWriteTime) {
    const std::optional<OpenKey> opened = Lookup(key);
    if (!opened) {
        return ERROR_INVALID_HANDLE;
    }
    if (name == nullptr || cchName == nullptr || reserved != nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!Allows(*opened, KEY_ENUMERATE_SUB_KEYS)) {
        return ERROR_ACCESS_DENIED;
    }
    std::string subKeyName;
    const LONG found = ReadOpenKey(*opened, [&](const RegistryKey& k) {
        const std::vector<const RegistryKey*> subKeys = k.SubKeys();
        // Also the normal end of an enumeration: with three subkeys, index 3 gets
        // ERROR_NO_MORE_ITEMS, as does index 0 on an empty key.
        if (index >= subKeys.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        subKeyName = subKeys[index]->Name();
        return ERROR_SUCCESS;
    });
    if (found != ERROR_SUCCESS) {
        return found;
    }
    // Done before the other outputs, so a name buffer that is too small leaves the class and time
    // untouched.
    const LONG copied = CopyName(subKeyName, name, cchName);
    if (copied != ERROR_SUCCESS) {
        return copied;
    }
    // Keys have no stored class, so an empty one is returned. The terminator is written only if
    // the caller's count leaves room for it.
    if (cls != nullptr && cchClass != nullptr && *cchClass > 0) {
        cls[0] = '\0';
    }
    if (cchClass != nullptr) {
        *cchClass = 0;
    }
    if (lastWriteTime != nullptr) {
        std::memset(lastWriteTime, 0, 2 * sizeof(DWORD)); // a FILETIME: not kept
    }
    return ERROR_SUCCESS;
}

// Returns the value at one position, in the order the values were first set. Overwriting a value
// keeps its position, while deleting one moves the later ones down.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD cchName, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD cbData) {
    const std::optional<OpenKey> opened = Lookup(key);
    if (!opened) {
        return ERROR_INVALID_HANDLE;
    }
    if (name == nullptr || cchName == nullptr || reserved != nullptr ||
        (data != nullptr && cbData == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!Allows(*opened, KEY_QUERY_VALUE)) {
        return ERROR_ACCESS_DENIED;
    }
    kov::RegistryValue value;
    const LONG found = ReadOpenKey(*opened, [&](const RegistryKey& k) {
        if (index >= k.Values().size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        // The list is walked from its start, so a full enumeration takes time quadratic in the
        // number of values. The bound was checked above, so the iterator never reaches end().
        value = *std::next(k.Values().begin(), index);
        return ERROR_SUCCESS;
    });
    if (found != ERROR_SUCCESS) {
        return found;
    }
    // Neither the name nor the data is written unless both fit.
    if (*cchName <= value.name.size() ||
        (data != nullptr && *cbData < static_cast<DWORD>(value.data.size()))) {
        // The needed data size is reported even when only the name was too long. *cchName isn't
        // updated, so the caller has to guess a larger name buffer.
        if (cbData != nullptr) {
            *cbData = static_cast<DWORD>(value.data.size());
        }
        return ERROR_MORE_DATA;
    }
    // The check above has shown that both fit, so neither this copy nor the last one can return
    // ERROR_MORE_DATA.
    CopyName(value.name, name, cchName);
    if (type != nullptr) {
        *type = value.type;
    }
    return CopyData(value.data, data, cbData);
}
