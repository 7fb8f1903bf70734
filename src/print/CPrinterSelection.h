// The module's printer selection: the print dialog record and whether a printer is ready.
// One instance, all zero at load; it serves one print job at a time.
#pragma once

#include "commdlg.h"

class CPrinterSelection {
public:
    static CPrinterSelection& Instance();

    // The dialog's flags: return a context, no page numbers, no selection, copies and collation
    // by the printer, no print-to-file box.
    static constexpr DWORD kDialogFlags = PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE |
                                          PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;

    PRINTDLGA m_pd{};
    bool m_bPrinterReady = false;
    // From the start of a job to its end. The print dialog and the hand-over of a finished job
    // run nested main loops, which deliver posted messages: a print asked for meanwhile finds
    // this set and is dropped, instead of printing on this job's context and deleting it.
    bool m_bJobRunning = false;

private:
    CPrinterSelection() = default;
};

static_assert(CPrinterSelection::kDialogFlags == 0x14010C);
