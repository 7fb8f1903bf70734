// The disc-set configuration object: finds the set file, the installation and CD paths and the
// Windows directory, and answers questions about the numbered title entries of the set file.
// Nothing of a file is kept between calls except the number of entries.
#pragma once

#include "framework/CCmdTarget.h"
#include "framework/CPtrArray.h"
#include "framework/CRect.h"
#include "set/CThumbNail.h"
#include "set/Collection_t.h"
#include "set/KovExport.h"
#include "set/file_type_t.h"
#include "windef.h"

#include <cstdio>
#include <string>

class KOV_EXPORT CSet : public CCmdTarget {
    DECLARE_DYNCREATE(CSet)
    DECLARE_MESSAGE_MAP()

public:
    CSet();
    ~CSet() override;

    // Locates the set file (beside this module), the registry paths, the CD drive and
    // kovoem.ini, and reads the label, name and the two page names of the set.
    virtual void SetPathName(const std::string& fileName);
    virtual std::string GetBackground(int n);

    // Readers of the set file (scrambled) and of plain files.
    DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                            DWORD size, LPCSTR fileName);
    DWORD GetInt(LPCSTR section, LPCSTR key, DWORD defaultValue, LPCSTR fileName);
    std::string GetEntryFromFile(const std::string& key);
    int GetIniValue(FILE* stream, const std::string& key, std::string& value);
    Collection_t* GetIniCollections(const std::string& fileName);
    Collection_t* GetCollectionPtr(Collection_t* list, const std::string& name);

    // Entry accessors.
    int GetNumberEntrees();
    std::string GetSectionName(int n);
    int IsService(DWORD number);
    std::string GetVolumeNameFromFile();
    std::string GetChannelName();
    std::string GetButtonState(int state, int n);
    std::string GetDVDUrl(int n);
    std::string GetVideoPath(int n);
    std::string GetSiteUrl(int n);
    std::string GetLogo(int n);
    std::string GetName(int n);
    std::string GetVolume(int n);
    std::string GetMovieThumb(int a, int b);
    void GetSizes(CRect& rect, int n);
    void GetMovieParam(int n, LONG& from, LONG& to);

    std::string GetMfgid() const { return m_strMfgid; }
    std::string GetNoKovHtmlName() const { return m_strNoKovHtml; }
    std::string GetNoDvdHtmlName() const { return m_strNoDvdHtml; }
    std::string GetCDPath() const { return m_strCDPath; }
    std::string GetInstallPath() const { return m_strInstallPath; }
    std::string GetVolumeName() const { return m_strVolumeName; }

    // Thumbnails: one entry's record, or every entry's record in one pass.
    void GetThumbnail(CThumbNail* record, int i, int unused);
    void GetAllThumbnails(CPtrArray* array, int unused);

    // Media file types, by name alone, and the path macros.
    file_type_t GetFileType(const std::string& name);
    std::string GetFileTypeString(file_type_t type);
    std::string GetFileTypeErrorString(file_type_t type);
    std::string ResolvePath(const std::string& path);

    // The volume in the drive of the CD path.
    int CheckVolumeName(const std::string& name);
    int GetVolumeNameFromDrive(std::string& label);

protected:
    // A numbered string accessor: the set-file value of prefix + n.
    std::string GetNumberedEntry(const char* prefix, int n);
    int GetNumberedInt(const char* prefix, int n, DWORD defaultValue);
    // The CD path when the registry gives none: the first CD-ROM drive from the drive scan.
    static std::string FindCDPathByDriveScan();

    DWORD m_nService;
    int m_nEntries;
    std::string m_strSetFile;
    std::string m_strInstallPath;
    std::string m_strCDPath;
    std::string m_strMfgid;
    std::string m_strVolumeName;
    std::string m_strChannelName;
    std::string m_strNoKovHtml;
    std::string m_strNoDvdHtml;
    void* m_pReleaseBlock;
    int m_nCollections;
};
