// Questions about the disc in a drive: is it a DVD-Video disc, which drive is the CD-ROM
// drive, what are the disc's label and identifier, and do two labels match.
#pragma once

#include <string>

class CDiscProbe {
public:
    CDiscProbe();
    virtual ~CDiscProbe();

    // `drive` 0 searches for the CD-ROM drive.
    int IsDVDVideoDisc(char drive);
    // The upper-case letter of the first CD-ROM drive that can be made current, or 0.
    char FindCDDrive();
    // `drive` is a letter and a colon, or empty to search for the CD-ROM drive.
    int ReadDiscID(const std::string& drive, std::string& identifier);
    static int IsSameName(const std::string& a, const std::string& b);
    int GetDriveVolumeName(const std::string& drive, std::string& label);
    // Labels compare on their first 11 characters on the systems that keep no more.
    int IsSameVolumeName(const std::string& a, const std::string& b);

protected:
    // 2 to 6 by the operating system's family and version; 0 for a system of neither family.
    int m_nPlatform;
};
