// One print job: the print dialog, the document and its page loop around a print source.
#pragma once

#include "print/CPrintPageInfo.h"
#include "print/CPrintSource.h"

class CPrintJob {
public:
    // The job does not own the source; it may be null.
    explicit CPrintJob(CPrintSource* source);
    virtual ~CPrintJob();

    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // False without a source or ready printer; else prepares the source and returns true.
    virtual BOOL Prepare(CPrintPageInfo* info);
    virtual void Finish(CPrintPageInfo* info);

    // Runs the whole job: true when it ran to its end, false when it did not start or a page
    // failed. While another job runs, it does nothing and returns false.
    BOOL Print(LPCSTR docName);
    void GetPageRange(CPrintPageInfo* info, UINT& from, UINT& to);

protected:
    CPrintSource* m_pSource;
};
