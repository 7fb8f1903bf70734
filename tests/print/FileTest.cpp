// CFile by DOS path, its file errors, and the device context wrapper.
#include "PrintTestSupport.h"
#include "framework/CDC.h"
#include "framework/CFile.h"
#include "framework/CRect.h"

namespace kovtest {
namespace {

class FileByDosPath : public ::testing::Test {
protected:
    TempPrefix prefix;
};

TEST_F(FileByDosPath, OpensReadsAndCloses) {
    // The length is passed explicitly because the literal has a zero byte inside; built without
    // it, the string would end after "ab".
    const std::string unix =
        TempPrefix::WriteFile(prefix.Scratch() + "/Docs/Read Me.txt", std::string("ab\0cd", 5));
    CFile file;
    CFileException error;
    // Components are looked up without regard to case.
    ASSERT_TRUE(file.Open(DosPath(prefix.Scratch() + "/DOCS/read me.TXT").c_str(), CFile::modeRead,
                          &error));
    EXPECT_EQ(file.GetLength(), 5u);
    char buf[8] = {};
    // Asking for 8 bytes with 5 left gives those 5, and the next read gives 0: the end of the file
    // shows in the count and is not an exception.
    EXPECT_EQ(file.Read(buf, 8), 5u);
    EXPECT_EQ(std::string(buf, 5), std::string("ab\0cd", 5));
    EXPECT_EQ(file.Read(buf, 8), 0u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    try {
        file.GetLength();
        // Reached only if GetLength did not throw on the closed file. Without it the test would
        // pass when no exception came.
        ADD_FAILURE() << "no file error";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::invalidFile);
        // The exception arrives as a pointer that the catcher owns, so it has to be released
        // through Delete.
        e->Delete();
    }
    (void)unix;
}

// The path is a function because the scratch folder is known only once a test runs, while the
// table of cases is built earlier. The lambdas capture nothing and so convert to plain function
// pointers.
struct OpenFailure {
    const char* name;
    std::string (*path)(const std::string& scratch);
    int cause;
};

class FileOpenFailures : public FileByDosPath, public ::testing::WithParamInterface<OpenFailure> {};

// With an exception object passed in, Open reports by its return value and fills in the cause, so
// no try block is needed.
TEST_P(FileOpenFailures, GiveTheCause) {
    // This one file serves two cases: its folder is what "Folder" tries to open, and the file
    // itself stands where "UnderAFile" needs a folder.
    TempPrefix::WriteFile(prefix.Scratch() + "/folder/file.txt", "x");
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(GetParam().path(prefix.Scratch()).c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, GetParam().cause);
    EXPECT_FALSE(file.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileOpenFailures,
    ::testing::Values(
        OpenFailure{"Missing", [](const std::string& s) { return DosPath(s + "/nope.txt"); },
                    CFileException::fileNotFound},
        OpenFailure{"Folder", [](const std::string& s) { return DosPath(s + "/folder"); },
                    CFileException::accessDenied},
        OpenFailure{"UnderAFile",
                    [](const std::string& s) { return DosPath(s + "/folder/file.txt/x"); },
                    CFileException::badPath},
        OpenFailure{"UnmappedDrive", [](const std::string&) { return std::string("Q:\\x.txt"); },
                    CFileException::badPath},
        // A name without a drive counts from the current directory, C:\ here.
        OpenFailure{"RelativeAndMissing", [](const std::string&) { return std::string("x.txt"); },
                    CFileException::fileNotFound}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileExceptions, AreThrownAsPointersWithTheirCause) {
    try {
        AfxThrowFileException(CFileException::accessDenied, -1, nullptr);
        FAIL();
    } catch (CException* e) {
        // Caught through the base class, as general handlers do, so the cast must show that the
        // object thrown really is a CFileException before its fields are read.
        auto* fe = dynamic_cast<CFileException*>(e);
        ASSERT_NE(fe, nullptr);
        EXPECT_TRUE(fe->IsKindOf(RUNTIME_CLASS(CException)));
        EXPECT_EQ(fe->m_cause, CFileException::accessDenied);
        EXPECT_EQ(fe->m_lOsError, -1);
        EXPECT_TRUE(fe->m_strFileName.empty());
        e->Delete();
    }
}

// While the context lives, the same handle must give the same wrapper. After DeleteDC the lookup
// gives null, and the pointer fetched earlier must not be used again.
TEST(DeviceContextWrapper, FromHandleWhileTheContextExists) {
    EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);
    auto journal = std::make_shared<FakePrinterJournal>();
    HDC hdc = kov::AttachDeviceContext(std::make_unique<FakePrinterDC>(journal, 300, 400));
    CDC* dc = CDC::FromHandle(hdc);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(CDC::FromHandle(hdc), dc);
    EXPECT_EQ(dc->GetSafeHdc(), hdc);
    EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 300);
    CRect r(1, 2, 3, 4);
    // Passes the rectangle itself where a pointer is expected, so this also checks that CRect
    // converts to one.
    EXPECT_TRUE(dc->DPtoLP(r));
    DeleteDC(hdc);
    EXPECT_EQ(CDC::FromHandle(hdc), nullptr);
}

} // namespace
} // namespace kovtest
