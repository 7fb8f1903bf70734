/*
 * Appends page streams to one temporary file and copies them back on request. Open comes first;
 * each Add then records where its data lies under the object number, and provideStreamData looks
 * that number up when qpdf asks for the stream.
 */
#include "platform/gdi/PdfContentStore.h"

#include <qpdf/Pipeline.hh>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace kov {

namespace {

// Loops because write may take only part of the data or be interrupted by a signal. A result of 0
// counts as failure, so the loop cannot spin without progress.
bool WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// The true tells qpdf that this provider supports retries, which makes it call the
// provideStreamData overload with a bool result.
PdfContentStore::PdfContentStore() : StreamDataProvider(true) {}

PdfContentStore::~PdfContentStore() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool PdfContentStore::Open(const std::string& folder) {
    m_fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // A file system without unnamed files: a named one, removed at once.
        std::string path = folder + "/.pages-XXXXXX";
        m_fd = mkostemp(path.data(), O_CLOEXEC);
        if (m_fd >= 0) {
            // The open descriptor keeps the data reachable after the name is gone; closing it
            // frees the space.
            unlink(path.c_str());
        }
    }
    return m_fd >= 0;
}

bool PdfContentStore::Add(int objectNumber, std::string_view data) {
    if (m_fd < 0 || !WriteAll(m_fd, data.data(), data.size())) {
        return false;
    }
    // After streams of 100 and 50 bytes, the second extent is offset 100, length 50.
    m_extents[objectNumber] = Extent{m_size, data.size()};
    m_size += data.size();
    return true;
}

bool PdfContentStore::provideStreamData(QPDFObjGen const& og, Pipeline* pipeline, bool, bool) {
    const auto it = m_extents.find(og.getObj());
    if (it == m_extents.end()) {
        return false;
    }
    std::uint64_t offset = it->second.offset;
    std::uint64_t left = it->second.length;
    // At most 64 KiB at a time: 150000 bytes go out as 65536, 65536 and 18928.
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min<std::uint64_t>(left, 1 << 16)));
    while (left > 0) {
        const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
        // pread leaves the file position alone, so the appending in Add is not disturbed.
        const ssize_t n = pread(m_fd, buffer.data(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        pipeline->write(buffer.data(), static_cast<size_t>(n));
        offset += static_cast<std::uint64_t>(n);
        left -= static_cast<std::uint64_t>(n);
    }
    // Reached for an empty stream too, whose loop body never runs.
    pipeline->finish();
    return true;
}

} // namespace kov
