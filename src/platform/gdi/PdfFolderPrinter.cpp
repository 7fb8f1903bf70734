#include "platform/gdi/PdfFolderPrinter.h"
#include "platform/gdi/FontMetrics.h"

#include <cerrno>
#include <filesystem>
#include <glib.h>
#include <unistd.h>

namespace kov {

PdfFolderPrinter::PdfFolderPrinter(std::string folder) : m_folder(std::move(folder)) {}

std::optional<std::string> PdfFolderPrinter::CreateWorkFile() {
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    LockedWorkFile::RemoveUnlocked(m_folder, kWorkFilePrefix);
    // The work file lies in the folder itself, so delivering it is a rename on one file system;
    // its leading dot and suffix keep it apart from finished documents.
    m_workFile = LockedWorkFile::Create(m_folder, kWorkFilePrefix);
    if (!m_workFile) {
        return std::nullopt;
    }
    return m_workFile->Path();
}

bool PdfFolderPrinter::Deliver(const std::string& workFile, const std::string& docName) {
    const std::string base = m_folder + "/" + FileBaseName(docName);
    for (int n = 1; n <= 9999; ++n) {
        const std::string name = n == 1 ? base + ".pdf" : base + "-" + std::to_string(n) + ".pdf";
        // link() never replaces a file, so an earlier job's output is never overwritten.
        if (link(workFile.c_str(), name.c_str()) == 0) {
            unlink(workFile.c_str());
            m_workFile.reset();
            m_delivered = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

void PdfFolderPrinter::Discard(const std::string& workFile) {
    unlink(workFile.c_str());
    m_workFile.reset();
}

std::string PdfFolderPrinter::FileBaseName(const std::string& docName) {
    std::string name;
    for (unsigned char c : docName) {
        const unsigned cp = FontMetrics::CodePoint(c);
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || c == '/' || c == '\\' ||
            c == ':') {
            name += '_';
            continue;
        }
        char buf[8];
        name.append(buf, static_cast<size_t>(g_unichar_to_utf8(cp, buf)));
        if (name.size() > 120) {
            break;
        }
    }
    if (name.empty() || name[0] == '.') {
        name = "document" + name;
    }
    return name;
}

} // namespace kov
