/*
 * Builds the shared selection on the first call; later calls return it.
 */
#include "print/CPrinterSelection.h"

CPrinterSelection& CPrinterSelection::Instance() {
    static CPrinterSelection selection;
    return selection;
}
