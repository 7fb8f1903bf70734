// One title of a DVD as a stream of bytes that mpv plays: the title's cells read from the disc
// with libdvdread, one after the other, under the address kovdvd://TITLE/DEVICE.
//
// mpv's own dvd:// plays a title from its start, but any seek in it (a start time, a chapter)
// lands in the disc's first title instead, so chapters and ranges could not be played through
// it. As a plain stream of the title's pictures, mpv seeks in it by their time stamps.
#pragma once

#include "CDvdTitles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct mpv_handle;
class CMpvLibrary;
struct dvd_reader_s;
struct dvd_file_s;

class CDvdTitleStream {
public:
    // Lets mpv open kovdvd:// addresses. mpv calls the stream on its own threads; each stream
    // reads the disc through handles of its own, and shares nothing with the player.
    static bool Register(const CMpvLibrary& library, mpv_handle* mpv);
    // The address of a title (from 1) of the disc at the Unix path device.
    static std::string Address(int title, const std::string& device);
    // The title and device of an address; nothing for another address.
    static std::optional<std::pair<int, std::string>> Parse(const std::string& address);

    ~CDvdTitleStream();
    CDvdTitleStream(const CDvdTitleStream&) = delete;
    CDvdTitleStream& operator=(const CDvdTitleStream&) = delete;

    // Opens a title of the disc; null when the disc or the title cannot be read.
    static std::unique_ptr<CDvdTitleStream> Open(const std::string& device, int title);
    int64_t Size() const { return static_cast<int64_t>(m_totalSectors) * kSectorSize; }
    // Reads from the current position; 0 at the end, -1 when the disc cannot be read.
    int64_t Read(char* buffer, uint64_t bytes);
    // Moves to a position of the title; -1 past its end.
    int64_t Seek(int64_t position);

private:
    static constexpr int kSectorSize = 2048;
    static constexpr int kSectorsPerRead = 32;

    CDvdTitleStream() = default;
    bool FillBuffer(uint64_t sector);

    dvd_reader_s* m_dvd = nullptr;
    dvd_file_s* m_file = nullptr;
    std::vector<std::pair<uint32_t, uint32_t>> m_cells; // sectors, first and last of each
    uint64_t m_totalSectors = 0;
    uint64_t m_position = 0;
    // The sectors read last, from m_bufferSector on.
    std::vector<unsigned char> m_buffer;
    uint64_t m_bufferSector = 0;
    uint64_t m_bufferSectors = 0;
};
