/*
 * Closes the object's file descriptor when the object is destroyed.
 */
#include "platform/OpenFile.h"

#include <unistd.h>

namespace kov {

OpenFile::~OpenFile() {
    close(fd_);
}

} // namespace kov
