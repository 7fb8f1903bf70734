// Shared pieces of the printing tests: a temporary prefix, DOS paths of scratch files, and a
// print dialog that answers with a fake printer.
#pragma once

#include "FakePrinterDC.h"
#include "kov/kovprinting.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>
#include <string>

namespace kovtest {

// The DOS path of a Unix file, through the Z: drive (the whole file system).
inline std::string DosPath(const std::string& unixPath) {
    std::string dos = "Z:" + unixPath;
    for (char& c : dos) {
        if (c == '/') {
            c = '\\';
        }
    }
    return dos;
}

// Each test gets a fresh prefix and a print dialog that hands out fake printers.
class FakePrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = std::make_shared<FakePrinterJournal>();
        kov::OverridePrintDialog(
            [this](const PRINTDLGA& pd) -> std::unique_ptr<kov::DeviceContext> {
                ++dialogsShown;
                lastFlags = pd.Flags;
                if (cancelDialog) {
                    return nullptr;
                }
                return std::make_unique<FakePrinterDC>(journal, pageWidth, pageHeight);
            });
    }
    void TearDown() override { kov::ClearPrintDialogOverride(); }

    std::string WriteText(const std::string& name, const std::string& content) {
        return DosPath(TempPrefix::WriteFile(prefix.Scratch() + "/" + name, content));
    }

    TempPrefix prefix;
    std::shared_ptr<FakePrinterJournal> journal;
    int dialogsShown = 0;
    DWORD lastFlags = 0;
    bool cancelDialog = false;
    int pageWidth = 1000;
    int pageHeight = 1000;
};

} // namespace kovtest
