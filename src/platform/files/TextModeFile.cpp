/*
 * Opens streams for DOS paths. A read-only open goes through the regular-file check, and in text
 * mode its stream is wrapped in a second one that turns CR LF into LF as bytes are pulled through.
 * Modes that can write go straight to fopen. The wrapper owns the inner stream, so closing the
 * outer one closes both.
 */
#include "platform/files/TextModeFile.h"

#include "kov/kovplatform.h"
#include "platform/files/PathResolver.h"
#include "platform/files/RegularFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kov {

namespace {

struct TextReader {
    FILE* inner;
};

ssize_t ReadText(void* cookie, char* buf, size_t size) {
    auto* reader = static_cast<TextReader*>(cookie);
    size_t n = 0;
    while (n < size) {
        int c = std::getc(reader->inner);
        if (c == EOF) {
            break;
        }
        if (c == '\r') {
            // One byte of lookahead decides. In CR CR LF the first CR sees another CR, pushes it
            // back and is kept; the second CR then merges with the LF.
            const int next = std::getc(reader->inner);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, reader->inner);
            }
        }
        buf[n++] = static_cast<char>(c);
    }
    // Bytes converted before an error are delivered first; -1 is returned only when there are
    // none.
    if (n == 0 && std::ferror(reader->inner)) {
        return -1;
    }
    return static_cast<ssize_t>(n);
}

int CloseText(void* cookie) {
    auto* reader = static_cast<TextReader*>(cookie);
    const int rc = std::fclose(reader->inner);
    delete reader;
    return rc;
}

} // namespace

// The runtime library's mode without its 't' and 'b', which Unix has no use for.
std::string TextModeFile::UnixMode(const char* mode) {
    std::string unixMode;
    for (const char* p = mode; *p != '\0'; ++p) {
        if (*p != 't' && *p != 'b') {
            unixMode += *p;
        }
    }
    return unixMode;
}

FILE* TextModeFile::OpenForReading(const std::string& unixPath) {
    const int fd = RegularFile::OpenForReading(unixPath);
    if (fd < 0) {
        return nullptr;
    }
    FILE* f = fdopen(fd, "r");
    if (f == nullptr) {
        // When fdopen fails the descriptor still belongs to this function, and closing it must not
        // hide the reason.
        const int error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

// Takes over inner, even on failure, when it is closed here. With no seek callback, the returned
// stream cannot be repositioned.
FILE* TextModeFile::WrapForTextReading(FILE* inner) {
    auto* reader = new TextReader{inner};
    cookie_io_functions_t io{};
    io.read = &ReadText;
    io.close = &CloseText;
    FILE* wrapped = fopencookie(reader, "r", io);
    if (wrapped == nullptr) {
        std::fclose(inner);
        delete reader;
    }
    return wrapped;
}

FILE* TextModeFile::Open(const char* dosPath, const char* mode) {
    if (dosPath == nullptr || mode == nullptr || *mode == '\0') {
        return nullptr;
    }
    const std::optional<PathResolver::Resolved> path = PathResolver::Resolve(dosPath);
    if (!path) {
        errno = ENOENT;
        return nullptr;
    }
    const bool binary = std::strchr(mode, 'b') != nullptr;
    // "r+" can write, so it does not count as reading here.
    const bool reading = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    if (!reading) {
        return std::fopen(path->unixPath.c_str(), UnixMode(mode).c_str());
    }
    FILE* f = OpenForReading(path->unixPath);
    if (f == nullptr || binary) {
        return f;
    }
    return WrapForTextReading(f);
}

FILE* OpenDosFile(const char* dosPath, const char* mode) {
    return TextModeFile::Open(dosPath, mode);
}

} // namespace kov
