/*
 * Imports and exports registry text files, and resets the registry's state or adds write denials.
 * Import parses the file twice, once on a scratch tree and once on the real one inside Modify.
 * Export builds its text inside Read and writes it after the store has been released.
 */
#include "kov/kovregistry.h"

#include "kov/kovplatform.h"
#include "platform/core/PlatformState.h"
#include "platform/registry/RegFileFormat.h"
#include "platform/registry/RegistryHandles.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryWriteDenials.h"

#include <fstream>
#include <sstream>

namespace {

const kov::ResetHookRegistration forgetRegistry{&kov::ResetRegistryState};

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    // An empty source sets the fail bit on content, not on in, so an empty file still counts as
    // read.
    content << in.rdbuf();
    out = std::move(content).str();
    return !in.bad();
}

// The section name of an exported key: its root as the caller named it (in the usual upper
// case), then the names below it as stored.
std::string SectionName(const std::string& rootKeyPath, const kov::KeyPath& storedPath,
                        std::size_t rootDepth) {
    // Exporting "hkey_classes_root\foo" gives storedPath {HKEY_LOCAL_MACHINE, Software, Classes,
    // Foo} and rootDepth 3. The name becomes "HKEY_CLASSES_ROOT\Foo": the caller's root, then only
    // what lies below the stored root.
    const std::size_t split = rootKeyPath.find('\\');
    std::string name = rootKeyPath.substr(0, split);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    for (std::size_t i = rootDepth; i < storedPath.size(); ++i) {
        name += '\\' + storedPath[i];
    }
    return name;
}

} // namespace

namespace kov {

// Opened handles become unknown, and the next use of the store looks up the file path again.
void ResetRegistryState() {
    RegistryHandles::Instance().Clear();
    RegistryStore::ResetSystem();
    RegistryWriteDenials::Instance().Clear();
}

bool DenyRegistryWrites(const std::string& keyPath) {
    // Parse resolves aliases, so a denial under HKEY_CLASSES_ROOT also holds when the key is
    // reached through HKEY_LOCAL_MACHINE\Software\Classes.
    std::optional<KeyPath> path = RegistryPath::Parse(keyPath);
    if (!path) {
        return false;
    }
    RegistryWriteDenials::Instance().Add(std::move(*path));
    return true;
}

LONG ImportRegFile(const std::string& path, std::string* error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        return ERROR_FILE_NOT_FOUND;
    }
    // Checked on a scratch tree first, so that a faulty file changes nothing.
    auto scratch = RegistryStore::EmptyTree();
    if (const std::optional<RegParseError> fault = RegFileFormat::Apply(bytes, *scratch)) {
        if (error != nullptr) {
            *error = "line " + std::to_string(fault->line) + ": " + fault->message;
        }
        return ERROR_INVALID_DATA;
    }
    return RegistryStore::System()->Modify([&](RegistryKey& top, bool& changed) {
        // These bytes already passed on the scratch tree, so the result isn't looked at. They are
        // applied over the existing keys.
        RegFileFormat::Apply(bytes, top);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG ExportRegFile(const std::string& path, const std::string& rootKeyPath) {
    std::string text;
    const LONG result = RegistryStore::System()->Read([&](const RegistryKey& top) {
        // An empty root path exports the whole tree under its stored roots.
        if (rootKeyPath.empty()) {
            text = RegFileFormat::Serialize(top);
            return ERROR_SUCCESS;
        }
        const std::optional<KeyPath> path = RegistryPath::Parse(rootKeyPath);
        // Resolved separately to learn how many leading names belong to the root, which the joined
        // path no longer shows.
        const std::optional<KeyPath> root =
            RegistryPath::ResolveRoot(rootKeyPath.substr(0, rootKeyPath.find('\\')));
        if (!path || !root) {
            return ERROR_FILE_NOT_FOUND;
        }
        const RegistryKey* key = &top;
        KeyPath stored;
        for (const std::string& name : *path) {
            key = key->FindSubKey(name);
            if (key == nullptr) {
                return ERROR_FILE_NOT_FOUND;
            }
            // Takes the stored spelling, so the export doesn't depend on the case the caller
            // typed.
            stored.push_back(key->Name());
        }
        text =
            RegFileFormat::SerializeSubtree(*key, SectionName(rootKeyPath, stored, root->size()));
        return ERROR_SUCCESS;
    });
    // On failure nothing has been written, and an existing file at the destination is untouched.
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // Written aside and renamed over, so a failed export leaves the file it replaces intact.
    return kov::ReplaceFileContents(path, text, 0644) ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

} // namespace kov
