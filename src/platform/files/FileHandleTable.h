// The open files behind the HANDLE values that CreateFileA gives out.
#pragma once

#include "platform/files/OpenFile.h"
#include "windef.h"

#include <memory>

namespace kov {

class FileHandleTable {
public:
    // A new handle for the file. Handle values are never given out twice, so a closed handle
    // stays invalid even after other files were opened.
    static HANDLE Add(std::shared_ptr<OpenFile> file);
    // The file of an open handle, or null. The file stays usable while held, even if another
    // thread closes the handle meanwhile.
    static std::shared_ptr<OpenFile> Find(HANDLE handle);
    // False for a handle that is not open.
    static bool Close(HANDLE handle);
};

} // namespace kov
