// PrintDlgA without a display: the printer configured for the prefix, or a cancelled dialog.
#include "commdlg.h"
#include "kov/kovprinting.h"
#include "support/TempPrefix.h"
#include "wingdi.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class HeadlessPrintDialog : public ::testing::Test {
protected:
    // The prefix member is built before this runs and destroyed after TearDown, so the variable is
    // set only while a prefix exists.
    void SetUp() override { setenv("KOV_PRINT_DIALOG", "headless", 1); }
    void TearDown() override { unsetenv("KOV_PRINT_DIALOG"); }

    // All other fields start at zero, so a null hDC after a call means that no context was handed
    // out.
    PRINTDLGA Record(DWORD flags = PD_RETURNDC) {
        PRINTDLGA pd{};
        pd.lStructSize = sizeof(PRINTDLGA);
        pd.Flags = flags;
        return pd;
    }

    kovtest::TempPrefix prefix;
};

TEST_F(HeadlessPrintDialog, NoConfiguredPrinterIsCancel) {
    PRINTDLGA pd = Record();
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(pd.hDC, nullptr);
}

TEST_F(HeadlessPrintDialog, ConfiguredPrinterAnswersWithItsPaper) {
    // The printer counts as configured through this file in the prefix, so it must be written
    // before the dialog call.
    kovtest::TempPrefix::WriteFile(prefix.Prefix() + "/printer.ini",
                                   "pdf_folder=prints\npaper=letter\n");
    PRINTDLGA pd = Record();
    ASSERT_TRUE(PrintDlgA(&pd));
    ASSERT_NE(pd.hDC, nullptr);
    // Letter paper is 8.5 by 11 inches; at 600 units an inch that is 5100 by 6600.
    EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 5100);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, VERTRES), 6600);
    // The context belongs to the caller, who has to delete it.
    EXPECT_TRUE(DeleteDC(pd.hDC));
}

TEST_F(HeadlessPrintDialog, WithoutReturnDcNoContextIsHandedOut) {
    kovtest::TempPrefix::WriteFile(prefix.Prefix() + "/printer.ini", "pdf_folder=prints\n");
    // Without PD_RETURNDC the call still succeeds, so success alone does not promise a context.
    PRINTDLGA pd = Record(0);
    EXPECT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(pd.hDC, nullptr);
}

TEST_F(HeadlessPrintDialog, WrongRecordSizeFails) {
    // The printer is configured here so that a missing one cannot be the reason for the refusal.
    kovtest::TempPrefix::WriteFile(prefix.Prefix() + "/printer.ini", "pdf_folder=prints\n");
    PRINTDLGA pd = Record();
    pd.lStructSize = 66;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_FALSE(PrintDlgA(nullptr));
}

} // namespace
