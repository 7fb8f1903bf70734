// Deflate in the zlib format (a PDF's FlateDecode), with libdeflate: whole buffers at a time,
// which is how a page's content and a font file are written.
#pragma once

#include <string>
#include <string_view>

struct libdeflate_compressor;

namespace kov {

class FlateCompressor {
public:
    // Level 1 is libdeflate's fastest; text pages gain little from higher levels.
    explicit FlateCompressor(int level = 1);
    ~FlateCompressor();
    FlateCompressor(const FlateCompressor&) = delete;
    FlateCompressor& operator=(const FlateCompressor&) = delete;

    // Replaces out with the compressed data. False only when the compressor could not be made.
    bool Compress(std::string_view data, std::string& out);

private:
    libdeflate_compressor* m_compressor;
};

} // namespace kov
