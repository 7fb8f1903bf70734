/*
 * Ties the descriptor's lifetime to the object: destroying it closes the descriptor.
 */
#include "platform/files/OpenFile.h"

#include <unistd.h>

namespace kov {

OpenFile::~OpenFile() {
    close(fd_);
}

} // namespace kov
