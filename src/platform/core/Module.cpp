/*
 * Maps addresses to modules and modules to file names, and answers the Windows calls for module
 * and system paths. A module handle is the address where the module's first segment is mapped, so
 * handles from FromAddress can be found again by walking the loaded objects. GetModuleFileNameA
 * goes from handle to Unix file to DOS path, and returns 0 if either step gives nothing.
 */
#include "platform/core/Module.h"

#include "kov/kovplatform.h"
#include "platform/files/DosPath.h"
#include "winbase.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace kov {

namespace {

// Passed through dl_iterate_phdr: base is the input, and MatchModule fills in the rest.
struct ModuleSearch {
    ULONG_PTR base;
    std::string file;
    bool found;
};

// The base of a module is where its first loadable segment is mapped: what dladdr calls
// dli_fbase, for position-independent and fixed executables alike.
int MatchModule(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) {
            continue;
        }
        // Rounding down to a 4 KiB boundary gives the mapped address: a load address of 0 with
        // p_vaddr 0x400040 gives 0x400000.
        const ULONG_PTR base = (info->dlpi_addr + ph.p_vaddr) & ~static_cast<ULONG_PTR>(0xFFF);
        if (base == search->base) {
            search->found = true;
            search->file = info->dlpi_name != nullptr ? info->dlpi_name : "";
            // A nonzero result ends the walk over the modules.
            return 1;
        }
        // Only the first loadable segment defines the base, so later ones are not compared.
        break;
    }
    return 0;
}

std::string MainProgramFile() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

} // namespace

HMODULE Module::FromAddress(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr) {
        return nullptr;
    }
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE Module::Program() {
    // The program's headers lie in its first mapped segment.
    return FromAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
}

std::string Module::UnixFileName(HMODULE module) {
    if (module == nullptr) {
        return MainProgramFile();
    }
    ModuleSearch search{reinterpret_cast<ULONG_PTR>(module), {}, false};
    dl_iterate_phdr(&MatchModule, &search);
    if (!search.found) {
        return {};
    }
    // The loader reports the main program with an empty name, hence the separate lookup.
    std::string file = search.file.empty() ? MainProgramFile() : search.file;
    // If realpath fails, the name stays as it was; otherwise its result is malloc memory to be
    // freed here.
    if (char* real = realpath(file.c_str(), nullptr)) {
        file = real;
        std::free(real);
    }
    return file;
}

HMODULE ModuleFromAddress(const void* address) {
    return Module::FromAddress(address);
}

} // namespace kov

namespace {

// Windows rule: copy at most size - 1 characters and the NUL; a cut name returns size.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // With 8 characters, size 9 copies all and returns 8; size 8 copies 7 and returns 8.
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return text.size() < size ? static_cast<DWORD>(n) : size;
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    const std::string unixFile = kov::Module::UnixFileName(module);
    if (unixFile.empty()) {
        return 0;
    }
    const auto dos = kov::DosPath::FromUnix(unixFile);
    return dos ? CopyOut(*dos, buffer, size) : 0;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    static const char kWindows[] = "C:\\windows";
    (void)kov::PrefixPath(); // creates drive_c/windows on first use
    const UINT length = sizeof(kWindows) - 1;
    // The path has 10 characters: size 11 succeeds and returns 10, while size 10 or a null buffer
    // returns the 11 needed.
    if (buffer == nullptr || size <= length) {
        return length + 1;
    }
    std::memcpy(buffer, kWindows, length + 1);
    return length;
}
