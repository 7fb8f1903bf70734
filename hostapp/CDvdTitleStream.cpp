/*
 * Serves one DVD title to mpv as a read-only run of bytes. Register installs OpenStream for the
 * scheme; when mpv opens such an address, it is parsed, opened as a CDvdTitleStream and handed
 * over as the cookie that the other callbacks get back. The title's cells, which may lie apart on
 * the disc, are laid end to end, so a byte position maps to a sector of the title and that to a
 * sector of the title set's files. Seek changes the position alone; the next Read decides whether
 * the buffered sectors still serve or FillBuffer must fetch others.
 */
#include "CDvdTitleStream.h"

#include "CMpvLibrary.h"

#include <dvdread/dvd_reader.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstring>

namespace {

// Address writes this prefix and Parse demands it. Register passes mpv the bare name without
// "://", so the two spellings must change together.
constexpr std::string_view kScheme = "kovdvd://";

// libdvdread would otherwise write its notices to the terminal. A stream runs on mpv's threads,
// and what it would say the player's own read of the disc has logged already.
void IgnoreLog(void*, dvd_logger_level_t, const char*, va_list) {}

CDvdTitleStream* Stream(void* cookie) {
    return static_cast<CDvdTitleStream*>(cookie);
}

int64_t ReadStream(void* cookie, char* buffer, uint64_t bytes) {
    return Stream(cookie)->Read(buffer, bytes);
}

int64_t SeekStream(void* cookie, int64_t position) {
    const int64_t reached = Stream(cookie)->Seek(position);
    return reached >= 0 ? reached : static_cast<int64_t>(MPV_ERROR_GENERIC);
}

int64_t StreamSize(void* cookie) {
    return Stream(cookie)->Size();
}

void CloseStream(void* cookie) {
    delete Stream(cookie);
}

int OpenStream(void* /*userData*/, char* uri, mpv_stream_cb_info* info) {
    const auto address = CDvdTitleStream::Parse(uri);
    if (!address) {
        return MPV_ERROR_LOADING_FAILED;
    }
    // The address holds the title first and the device second, while Open takes the device first.
    std::unique_ptr<CDvdTitleStream> stream =
        CDvdTitleStream::Open(address->second, address->first);
    if (!stream) {
        return MPV_ERROR_LOADING_FAILED;
    }
    // Ownership passes to mpv here, after the last step that can fail; CloseStream deletes the
    // object later.
    info->cookie = stream.release();
    info->read_fn = &ReadStream;
    info->seek_fn = &SeekStream;
    info->size_fn = &StreamSize;
    info->close_fn = &CloseStream;
    return 0;
}

} // namespace

bool CDvdTitleStream::Register(const CMpvLibrary& library, mpv_handle* mpv) {
    return library.stream_cb_add_ro(mpv, "kovdvd", nullptr, &OpenStream) >= 0;
}

std::string CDvdTitleStream::Address(int title, const std::string& device) {
    return std::string(kScheme) + std::to_string(title) + "/" + device;
}

std::optional<std::pair<int, std::string>> CDvdTitleStream::Parse(const std::string& address) {
    if (address.compare(0, kScheme.size(), kScheme) != 0) {
        return std::nullopt;
    }
    const char* first = address.data() + kScheme.size();
    const char* last = address.data() + address.size();
    int title = 0;
    const auto parsed = std::from_chars(first, last, title);
    if (parsed.ec != std::errc() || parsed.ptr == first || parsed.ptr == last ||
        *parsed.ptr != '/' || parsed.ptr + 1 == last) {
        return std::nullopt;
    }
    return std::make_pair(title, std::string(parsed.ptr + 1, last));
}

std::unique_ptr<CDvdTitleStream> CDvdTitleStream::Open(const std::string& device, int title) {
    CDvdTitles titles;
    std::string error;
    if (!titles.Read(device, error)) {
        return nullptr;
    }
    const std::optional<CDvdTitles::Cells> cells = titles.TitleCells(title);
    if (!cells) {
        return nullptr;
    }
    std::unique_ptr<CDvdTitleStream> stream(new CDvdTitleStream());
    const dvd_logger_cb logger{&IgnoreLog};
    stream->m_dvd = DVDOpen2(nullptr, &logger, device.c_str());
    if (stream->m_dvd == nullptr) {
        return nullptr;
    }
    stream->m_file = DVDOpenFile(stream->m_dvd, cells->titleSet, DVD_READ_TITLE_VOBS);
    if (stream->m_file == nullptr) {
        return nullptr;
    }
    stream->m_cells = cells->sectors;
    for (const auto& [firstSector, lastSector] : stream->m_cells) {
        // Both ends belong to the cell: 100 to 149 is 50 sectors, or 102400 bytes. CDvdTitles
        // drops cells whose first sector lies after the last, so the subtraction cannot wrap.
        stream->m_totalSectors += lastSector - firstSector + 1;
    }
    stream->m_buffer.resize(static_cast<size_t>(kSectorsPerRead) * kSectorSize);
    return stream;
}

CDvdTitleStream::~CDvdTitleStream() {
    // The file was opened through the reader, so it closes first. Either may be null when Open
    // gave up halfway.
    if (m_file != nullptr) {
        DVDCloseFile(m_file);
    }
    if (m_dvd != nullptr) {
        DVDClose(m_dvd);
    }
}

int64_t CDvdTitleStream::Seek(int64_t position) {
    // The position just past the last byte is allowed; Read then reports the end with 0.
    if (position < 0 || position > Size()) {
        return -1;
    }
    m_position = static_cast<uint64_t>(position);
    return position;
}

// Reads the sectors from the title's sector `sector` on, as far as its cell goes.
bool CDvdTitleStream::FillBuffer(uint64_t sector) {
    // With cells 100-149 and 300-399, title sector 60 skips the first cell's 50 sectors, lies 10
    // into the second and reads 32 sectors from 310. Title sector 40 reads only 140-149, since the
    // next cell starts elsewhere.
    uint64_t cellStart = 0;
    for (const auto& [firstSector, lastSector] : m_cells) {
        const uint64_t cellSectors = lastSector - firstSector + 1;
        if (sector < cellStart + cellSectors) {
            const uint64_t inCell = sector - cellStart;
            const auto count =
                static_cast<size_t>(std::min<uint64_t>(cellSectors - inCell, kSectorsPerRead));
            const ssize_t read = DVDReadBlocks(m_file, static_cast<int>(firstSector + inCell),
                                               count, m_buffer.data());
            if (read <= 0) {
                return false;
            }
            m_bufferSector = sector;
            m_bufferSectors = static_cast<uint64_t>(read);
            return true;
        }
        cellStart += cellSectors;
    }
    return false;
}

int64_t CDvdTitleStream::Read(char* buffer, uint64_t bytes) {
    if (m_position >= static_cast<uint64_t>(Size()) || bytes == 0) {
        return 0;
    }
    const uint64_t sector = m_position / kSectorSize;
    // A new stream holds no sectors, so this range is empty and the first read fills the buffer.
    if (sector < m_bufferSector || sector >= m_bufferSector + m_bufferSectors) {
        if (!FillBuffer(sector)) {
            return -1;
        }
    }
    const uint64_t offset = m_position - m_bufferSector * kSectorSize;
    const uint64_t available = m_bufferSectors * kSectorSize - offset;
    // A read stops at the end of the buffered sectors and may return less than asked; the next
    // call goes on from the moved position.
    const uint64_t count = std::min(bytes, available);
    std::memcpy(buffer, m_buffer.data() + offset, count);
    m_position += count;
    return static_cast<int64_t>(count);
}
