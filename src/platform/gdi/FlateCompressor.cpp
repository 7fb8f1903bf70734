/*
 * Holds one libdeflate compressor for the object's lifetime and uses it for each buffer.
 */
#include "platform/gdi/FlateCompressor.h"

#include <libdeflate.h>

namespace kov {

FlateCompressor::FlateCompressor(int level) : m_compressor(libdeflate_alloc_compressor(level)) {}

FlateCompressor::~FlateCompressor() {
    libdeflate_free_compressor(m_compressor);
}

bool FlateCompressor::Compress(std::string_view data, std::string& out) {
    if (m_compressor == nullptr) {
        return false;
    }
    // Sized for the worst case first, then cut to the bytes really written. Even empty input
    // yields a zlib header and checksum, so success is never zero bytes.
    out.resize(libdeflate_zlib_compress_bound(m_compressor, data.size()));
    // The bound is never too small, so this never fails.
    const size_t written =
        libdeflate_zlib_compress(m_compressor, data.data(), data.size(), out.data(), out.size());
    out.resize(written);
    return written > 0;
}

} // namespace kov
