/*
 * Maps handle values to shared open files under one mutex. Add hands out the next value, Find
 * copies the shared pointer while it holds the lock, and Close removes the entry. A file therefore
 * lives until both its entry and the last pointer from Find are gone.
 */
#include "platform/files/FileHandleTable.h"

#include <map>
#include <mutex>

namespace kov {

namespace {

// Multiples of 4 from a value that is neither null nor INVALID_HANDLE_VALUE, as Windows does.
constexpr ULONG_PTR kFirstHandle = 0x1000;
constexpr ULONG_PTR kHandleStep = 4;

std::mutex tableMutex;
std::map<ULONG_PTR, std::shared_ptr<OpenFile>> openFiles;
ULONG_PTR nextHandle = kFirstHandle;

ULONG_PTR HandleValue(HANDLE handle) {
    return reinterpret_cast<ULONG_PTR>(handle);
}

} // namespace

HANDLE FileHandleTable::Add(std::shared_ptr<OpenFile> file) {
    std::lock_guard lock(tableMutex);
    // The counter only moves forward: 0x1000, 0x1004, 0x1008 and so on, whatever was closed in
    // between.
    const ULONG_PTR value = nextHandle;
    nextHandle += kHandleStep;
    openFiles.emplace(value, std::move(file));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<OpenFile> FileHandleTable::Find(HANDLE handle) {
    std::lock_guard lock(tableMutex);
    const auto it = openFiles.find(HandleValue(handle));
    return it == openFiles.end() ? nullptr : it->second;
}

bool FileHandleTable::Close(HANDLE handle) {
    // Declared outside the locked block so that, if this is the last reference, the file is
    // destroyed after the mutex is released.
    std::shared_ptr<OpenFile> file;
    {
        std::lock_guard lock(tableMutex);
        const auto it = openFiles.find(HandleValue(handle));
        if (it == openFiles.end()) {
            return false;
        }
        file = std::move(it->second);
        openFiles.erase(it);
    }
    return true;
}

} // namespace kov
