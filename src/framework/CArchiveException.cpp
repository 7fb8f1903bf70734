/*
 * Makes the archive exception on the heap and throws its pointer; a null name is stored as empty.
 */
#include "framework/CArchiveException.h"

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, LPCSTR archiveName)
    : m_cause(cause), m_strFileName(archiveName ? archiveName : "") {}

void AfxThrowArchiveException(int cause, LPCSTR archiveName) {
    throw new CArchiveException(cause, archiveName);
}
