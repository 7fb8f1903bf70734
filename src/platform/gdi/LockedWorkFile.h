// A print job's work file, held locked (flock) from its creation until the job is done with it,
// so that a work file nobody holds locked is known to be left by a process that died. Two
// processes may print into one folder at once: each only removes what no one holds.
#pragma once

#include <memory>
#include <string>

namespace kov {

class LockedWorkFile {
public:
    // Creates a new empty file "<folder>/<prefix>XXXXXX", locked; null when none can be made.
    static std::unique_ptr<LockedWorkFile> Create(const std::string& folder,
                                                  const std::string& prefix);
    // Removes the files "<folder>/<prefix>..." that no running job holds locked.
    static void RemoveUnlocked(const std::string& folder, const std::string& prefix);

    // Releases the lock; the file itself stays where it is.
    ~LockedWorkFile();
    LockedWorkFile(const LockedWorkFile&) = delete;
    LockedWorkFile& operator=(const LockedWorkFile&) = delete;

    const std::string& Path() const { return m_path; }

private:
    LockedWorkFile(std::string path, int fd);

    std::string m_path;
    int m_fd;
};

} // namespace kov
