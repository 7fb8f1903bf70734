// GetVolumeInformationA.
#include "platform/drives/DriveTable.h"
#include "platform/drives/VolumeInformation.h"
#include "platform/files/CurrentDrive.h"
#include "winbase.h"

#include <cstring>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// "e:", "e:\" or "e:/": the drive's letter; 0 for anything else.
char RootLetter(const std::string& root) {
    // The length test comes first so that root[1] exists. "e:" and "e:\" pass, while "e:\x" is too
    // long and "\\server" has no colon in second place.
    if (root.size() < 2 || root[1] != ':' || (root.size() == 3 && !IsSeparator(root[2])) ||
        root.size() > 3) {
        return 0;
    }
    return kov::DriveTable::NormalizeLetter(root[0]);
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool Fits(const std::string& text, DWORD size) {
    // Strictly less, as the terminating NUL needs a place too: a label of 11 characters needs a
    // size of at least 12.
    return text.size() < size;
}

void CopyText(const std::string& text, LPSTR buffer) {
    // Copies the NUL as well and checks no size, so Fits must have accepted the buffer before.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

} // namespace

BOOL GetVolumeInformationA(LPCSTR rootPathName, LPSTR volumeNameBuffer, DWORD volumeNameSize,
                           LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength,
                           LPDWORD fileSystemFlags, LPSTR fileSystemNameBuffer,
                           DWORD fileSystemNameSize) {
    // Without a path the current drive is meant. Its number counts from 1 for A:, so 3 gives 'A' +
    // 3 - 1 = 'C' and the root "C:\".
    const std::string root =
        rootPathName != nullptr
            ? std::string(rootPathName)
            : std::string(1, static_cast<char>('A' + kov::CurrentDrive::Number() - 1)) + ":\\";
    const char letter = RootLetter(root);
    if (letter == 0) {
        return Fail(ERROR_DIR_NOT_ROOT);
    }
    const std::optional<kov::DriveMapping> drive = kov::DriveTable::Lookup(letter);
    if (!drive) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    const kov::VolumeDetails details = kov::VolumeInformation::Query(*drive);
    if (details.error != ERROR_SUCCESS) {
        return Fail(details.error);
    }
    // Both texts are checked before anything is written, so a buffer that is too small leaves the
    // caller's other outputs untouched. A null buffer means the text is not wanted, and its size
    // is ignored.
    if ((volumeNameBuffer != nullptr && !Fits(details.label, volumeNameSize)) ||
        (fileSystemNameBuffer != nullptr && !Fits(details.fileSystem, fileSystemNameSize))) {
        return Fail(ERROR_BAD_LENGTH);
    }
    if (volumeNameBuffer != nullptr) {
        CopyText(details.label, volumeNameBuffer);
    }
    if (fileSystemNameBuffer != nullptr) {
        CopyText(details.fileSystem, fileSystemNameBuffer);
    }
    if (volumeSerialNumber != nullptr) {
        *volumeSerialNumber = details.serialNumber;
    }
    if (maximumComponentLength != nullptr) {
        *maximumComponentLength = details.maximumComponentLength;
    }
    if (fileSystemFlags != nullptr) {
        *fileSystemFlags = details.flags;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
