// The printer of a machine without a display: a folder in which each job becomes one PDF file,
// named after the document ("document.pdf" without a name; "-2", "-3"... added when taken).
// A job writes its document into a work file ".printing-XXXXXX" of the folder, which it holds
// locked until the document is delivered or dropped; each new job first removes the work files
// that no running job holds (left by processes that were killed).
#pragma once

#include "platform/gdi/LockedWorkFile.h"
#include "platform/gdi/PrintDestination.h"

#include <memory>
#include <string>

namespace kov {

class PdfFolderPrinter : public PrintDestination {
public:
    explicit PdfFolderPrinter(std::string folder);

    // The folder is created when the first job starts.
    std::optional<std::string> CreateWorkFile() override;
    bool Deliver(const std::string& workFile, const std::string& docName) override;
    void Discard(const std::string& workFile) override;
    // The PDF file of the last delivered document.
    std::string DeliveredTo() const override { return m_delivered; }

    // The file name (without ".pdf") a document name gives: UTF-8, nothing that names a folder.
    static std::string FileBaseName(const std::string& docName);

    static constexpr const char* kWorkFilePrefix = ".printing-";

private:
    std::string m_folder;
    std::unique_ptr<LockedWorkFile> m_workFile; // of the document being written
    std::string m_delivered;
};

} // namespace kov
