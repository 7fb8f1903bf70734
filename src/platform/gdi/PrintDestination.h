// Where a printer context's finished document goes: the document is first written as a PDF
// file, which the destination then takes over (keeps it, or sends it to a printer).
#pragma once

#include <optional>
#include <string>

namespace kov {

class PrintDestination {
public:
    virtual ~PrintDestination() = default;

    // A new, empty file for the document being written; nullopt when none can be made.
    virtual std::optional<std::string> CreateWorkFile() = 0;
    // Takes over the finished PDF. False when the document could not be delivered; the caller
    // then discards the work file.
    virtual bool Deliver(const std::string& workFile, const std::string& docName) = 0;
    // Removes a work file that will not be delivered: its document was dropped, or its
    // delivery failed.
    virtual void Discard(const std::string& workFile) = 0;
    // Where the last delivered document went, for the user: a file, or a printer's name.
    virtual std::string DeliveredTo() const = 0;
};

} // namespace kov
