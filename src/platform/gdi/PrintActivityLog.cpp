/*
 * Keeps one tally of print activity for the whole process: the printing code notes its events
 * here, and each note and each read takes the same mutex, so a reader's copy is consistent.
 */
#include "platform/gdi/PrintActivityLog.h"

namespace kov {

PrintActivityLog& PrintActivityLog::Instance() {
    static PrintActivityLog log;
    return log;
}

void PrintActivityLog::NotePrinterChosen() {
    std::lock_guard lock(m_mutex);
    ++m_activity.printersChosen;
}

void PrintActivityLog::NoteDelivered(const std::string& where) {
    std::lock_guard lock(m_mutex);
    ++m_activity.documentsDelivered;
    m_activity.lastDelivery = where;
}

PrintActivity PrintActivityLog::Current() {
    std::lock_guard lock(m_mutex);
    return m_activity;
}

PrintActivity CurrentPrintActivity() {
    return PrintActivityLog::Instance().Current();
}

} // namespace kov
