#include "print/PrintTextFile.h"
#include "print/CPrintJob.h"
#include "print/CTextFileSource.h"

void PrintTextFile(LPCSTR path) {
    CTextFileSource source(path);
    CPrintJob job(&source);
    job.Print(nullptr);
    // The job is destroyed before the source.
}
