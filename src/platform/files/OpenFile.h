// An open Unix file descriptor behind a file handle, closed when the last user lets go of it.
#pragma once

namespace kov {

class OpenFile {
public:
    OpenFile(int fd, bool directory) : fd_(fd), directory_(directory) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Descriptor() const { return fd_; }
    bool IsDirectory() const { return directory_; }

private:
    int fd_;
    bool directory_;
};

} // namespace kov
