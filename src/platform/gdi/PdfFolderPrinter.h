// The printer of a machine without a display: a folder in which each job becomes one PDF file,
// named after the document ("document.pdf" without a name; "-2", "-3"... added when taken).
#pragma once

#include "platform/gdi/PrintDestination.h"

#include <string>

namespace kov {

class PdfFolderPrinter : public PrintDestination {
public:
    explicit PdfFolderPrinter(std::string folder);

    // The folder is created when the first job starts.
    std::optional<std::string> CreateWorkFile() override;
    bool Deliver(const std::string& workFile, const std::string& docName) override;

    // The file name (without ".pdf") a document name gives: UTF-8, nothing that names a folder.
    static std::string FileBaseName(const std::string& docName);

private:
    std::string m_folder;
};

} // namespace kov
