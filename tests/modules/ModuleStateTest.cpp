// The framework's module state: which module string resources come from, per thread and per
// scope, and AfxLoadString on a real language library.
#include "ModuleFixture.h"
#include "framework/AfxLoadString.h"
#include "framework/CModuleState.h"
#include "framework/CModuleStateScope.h"
#include "winbase.h"

#include <stdexcept>
#include <string>
#include <thread>

namespace {

class ModuleStateTest : public kovtest::ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        language = LoadLibraryA("M:\\kovlanen.dll");
        ASSERT_NE(language, nullptr) << GetLastError();
    }
    void TearDown() override {
        AfxSetResourceHandle(program);
        FreeLibrary(language);
    }

    const HINSTANCE program = GetModuleHandleA(nullptr);
    HMODULE language = nullptr;
};

TEST_F(ModuleStateTest, ByDefaultTheProgramIsInstanceAndResourceSource) {
    EXPECT_EQ(AfxGetInstanceHandle(), program);
    EXPECT_EQ(AfxGetResourceHandle(), program);
    EXPECT_EQ(AfxLoadString(1189), ""); // the program has no string table
}

TEST_F(ModuleStateTest, StringsComeFromTheResourceHandleSet) {
    AfxSetResourceHandle(language);
    EXPECT_EQ(AfxGetResourceHandle(), language);
    EXPECT_EQ(AfxGetInstanceHandle(), program);
    EXPECT_EQ(AfxLoadString(1189), "KOVDVD2.SET");
    EXPECT_EQ(AfxLoadString(1194), "Playback");
    EXPECT_EQ(AfxLoadString(9999), "");
    // Longer than the first buffer: whole, not cut.
    const std::string longText = AfxLoadString(2000);
    EXPECT_EQ(longText.size(), 292u);
    EXPECT_TRUE(longText.starts_with("A long text: ")) << longText;
    EXPECT_TRUE(longText.ends_with(" end.")) << longText;
    AfxSetResourceHandle(program);
    EXPECT_EQ(AfxLoadString(1189), "");
}

TEST_F(ModuleStateTest, AScopeMakesAModulesStateCurrentUntilItEnds) {
    CModuleState component(language);
    {
        AFX_MANAGE_STATE(&component);
        EXPECT_EQ(AfxGetModuleState(), &component);
        EXPECT_EQ(AfxGetInstanceHandle(), language);
        EXPECT_EQ(AfxLoadString(263), "No DVD");
        // The program's state is untouched by what the component sets.
        AfxSetResourceHandle(nullptr);
        EXPECT_EQ(component.m_hCurrentResourceHandle, nullptr);
        {
            CModuleState other(program);
            AFX_MANAGE_STATE(&other);
            EXPECT_EQ(AfxGetResourceHandle(), program);
        }
        EXPECT_EQ(AfxGetModuleState(), &component);
        // Another thread has its own state in effect: the program's.
        HINSTANCE seenThere = language;
        std::thread([&] { seenThere = AfxGetResourceHandle(); }).join();
        EXPECT_EQ(seenThere, program);
    }
    EXPECT_EQ(AfxGetResourceHandle(), program);
    EXPECT_NE(AfxGetModuleState(), &component);
}

TEST_F(ModuleStateTest, AScopeLeftByAnExceptionPutsThePreviousStateBack) {
    CModuleState component(language);
    CModuleState* const before = AfxGetModuleState();
    EXPECT_THROW(
        {
            AFX_MANAGE_STATE(&component);
            throw std::runtime_error("out");
        },
        std::runtime_error);
    EXPECT_EQ(AfxGetModuleState(), before);
}

} // namespace
