// The host's exception crosses from the host's library into the component's and into the
// program, caught as itself and as the framework's exception base.
#include "host/CINException.h"
#include "CrossLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CINExceptionAcrossLibraries, TheComponentCatchesItAsItselfWithItsRecord) {
    INErrorRecord record = {};
    ASSERT_TRUE(GuardCatchingINException(PlayerCallThatFails, &record));
    EXPECT_EQ(record.lCode, kPlayerErrorCode);
    EXPECT_STREQ(record.szMessage, kPlayerErrorMessage);
}

TEST(CINExceptionAcrossLibraries, TheComponentCatchesItAsTheExceptionBase) {
    const char* name = GuardCatchingException(PlayerCallThatFails);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "CINException");
}

TEST(CINExceptionAcrossLibraries, AThirdModuleCatchesItToo) {
    try {
        PlayerCallThatFails();
        FAIL() << "nothing was thrown";
    } catch (CINException* e) {
        EXPECT_EQ(e->m_error.lCode, kPlayerErrorCode);
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
        e->Delete();
    }
}

// Were the type information made by each library for itself, a component built with hidden
// symbols would hold a copy of its own, and a host's throw would not be the type it catches.
TEST(CINExceptionAcrossLibraries, ItsTypeInformationIsOneObjectForAllModules) {
    EXPECT_EQ(&PlayerSideExceptionType(), &typeid(CINException));
    EXPECT_EQ(&ComponentSideExceptionType(), &typeid(CINException));
}

TEST(CINException, TheRecordHoldsTheCodeAndTheMessageCutToItsSize) {
    const std::string longest(INErrorRecord::kMessageSize - 1, 'x');
    const std::string tooLong = longest + "yz";
    struct Case {
        const char* what;
        LONG code;
        const char* message;
        std::string kept;
    };
    const Case cases[] = {
        {"a message", -3, "Cannot open", "Cannot open"},
        {"no message", 0, nullptr, ""},
        {"the longest message that fits", 1, longest.c_str(), longest},
        {"a longer one is cut", 2, tooLong.c_str(), longest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CINException* e = new CINException(c.code, c.message);
        EXPECT_EQ(e->m_error.lCode, c.code);
        EXPECT_EQ(std::string(e->m_error.szMessage), c.kept);
        e->Delete();
    }
}

} // namespace
