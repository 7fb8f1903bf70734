// What the printing of this process has done so far: printers chosen and documents delivered
// (kovprinting.h's CurrentPrintActivity reads it).
#pragma once

#include "kov/kovprinting.h"

#include <mutex>
#include <string>

namespace kov {

class PrintActivityLog {
public:
    static PrintActivityLog& Instance();

    void NotePrinterChosen();
    void NoteDelivered(const std::string& where);
    PrintActivity Current();

private:
    PrintActivityLog() = default;

    std::mutex m_mutex;
    PrintActivity m_activity;
};

} // namespace kov
