/*
 * Fills a set's path members from a Unix file name, made absolute and then translated to a DOS
 * path; the members change only once both steps have succeeded.
 */
#include "CAuthorSet.h"

#include "kov/kovplatform.h"

#include <filesystem>

bool CAuthorSet::Open(const std::string& unixSetFile, const std::string& installPath,
                      const std::string& cdPath) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(unixSetFile, ec);
    if (ec) {
        return false;
    }
    const std::optional<std::string> dosPath = kov::UnixToDosPath(absolute.string());
    if (!dosPath) {
        return false;
    }
    m_strSetFile = *dosPath;
    m_strInstallPath = installPath;
    m_strCDPath = cdPath;
    return true;
}
