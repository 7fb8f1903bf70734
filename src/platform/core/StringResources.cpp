// LoadStringA: the strings of a module's exported string table.
#include "kov/kovstringtable.h"
#include "platform/core/Module.h"
#include "platform/core/ModuleTable.h"
#include "platform/core/StringTable.h"
#include "winbase.h"
#include "winuser.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

namespace {

// Leaves an empty string in a buffer that has room for one, so a caller that ignores the 0 still
// reads terminated text.
int Fail(LPSTR buffer, int size, DWORD error) {
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
    SetLastError(error);
    return 0;
}

} // namespace

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (buffer == nullptr || size < 1) {
        return Fail(buffer, size, ERROR_INVALID_PARAMETER);
    }
    kov::ModuleTable& modules = kov::ModuleTable::Instance();
    // Held until the return, because the table and the text found in it are views into the
    // module's own data, which must stay loaded until the copy is done.
    std::lock_guard lock(modules.LoaderLock());
    const HMODULE module = instance != nullptr ? instance : kov::Module::Program();
    const kov::ModuleTable::Export data = modules.FindExport(module, kov::kStringTableSymbol);
    if (!data.moduleFound) {
        return Fail(buffer, size, ERROR_MOD_NOT_FOUND);
    }
    if (data.address == nullptr) {
        return Fail(buffer, size, ERROR_RESOURCE_DATA_NOT_FOUND);
    }
    std::optional<kov::StringTable> table;
    // An export that is not a data object leaves the table empty and so ends as
    // ERROR_INVALID_DATA, like a malformed table.
    if (data.kind == kov::ModuleTable::ExportKind::Object) {
        table = kov::StringTable::Parse(
            std::span(static_cast<const unsigned char*>(data.address), data.size));
    }
    if (!table) {
        return Fail(buffer, size, ERROR_INVALID_DATA);
    }
    const std::optional<std::string_view> text = table->Find(id);
    if (!text) {
        return Fail(buffer, size, ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    // One byte is kept for the terminator: with size 5 an 8-byte text gives n = 4 and the zero
    // goes to buffer[4]. The count returned leaves the terminator out.
    const std::size_t n = std::min(text->size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text->data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
