/*
 * Checks how message tables are searched and how runtime class information creates objects, using
 * two small classes, one derived from the other. The lookup tests ask FindMessageEntry for a row
 * and call some of the handlers found directly on the object; the counters then show which method
 * the row leads to. The last test creates a Derived through its runtime class and checks its
 * ancestry and class name.
 */
#include "framework/CCmdTarget.h"

#include <gtest/gtest.h>

namespace {

class Base : public CCmdTarget {
    DECLARE_DYNCREATE(Base)
    DECLARE_MESSAGE_MAP()

public:
    LRESULT OnSize(WPARAM, LPARAM) {
        ++sized;
        return 0;
    }
    void OnCommand() { ++commands; }
    int sized = 0;
    int commands = 0;
};

class Derived : public Base {
    DECLARE_DYNCREATE(Derived)
    DECLARE_MESSAGE_MAP()

public:
    LRESULT OnCreate(WPARAM, LPARAM) {
        ++created;
        return 0;
    }
    int created = 0;
};

IMPLEMENT_DYNCREATE(Base, CCmdTarget)
IMPLEMENT_DYNCREATE(Derived, Base)

constexpr UINT kCreate = 0x0001;
constexpr UINT kSize = 0x0005;
constexpr UINT kCommand = 0x0111;

BEGIN_MESSAGE_MAP(Base, CCmdTarget)
    ON_MESSAGE(kSize, OnSize)
    ON_COMMAND(1185, OnCommand)
    ON_COMMAND(1188, OnCommand)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(Derived, Base)
    ON_MESSAGE(kCreate, OnCreate)
END_MESSAGE_MAP()

} // namespace

TEST(CCmdTarget, MessageTableWalksFromClassToBases) {
    Derived d;
    const AFX_MSGMAP_ENTRY* e = d.FindMessageEntry(kCreate, 0, 0);
    ASSERT_NE(e, nullptr);
    e->pfnHandler(&d, 0, 0);
    EXPECT_EQ(d.created, 1);

    // Derived has no kSize row of its own, so the search has to go on to the table of Base.
    e = d.FindMessageEntry(kSize, 0, 0);
    ASSERT_NE(e, nullptr);
    e->pfnHandler(&d, 0, 0);
    EXPECT_EQ(d.sized, 1);

    EXPECT_EQ(d.FindMessageEntry(0x000F, 0, 0), nullptr);
}

TEST(CCmdTarget, CommandRowsMatchIdentifierRangeAndCode) {
    Base b;
    const AFX_MSGMAP_ENTRY* e = b.FindMessageEntry(kCommand, 1188, 0);
    ASSERT_NE(e, nullptr);
    e->pfnHandler(&b, 1188, 0);
    EXPECT_EQ(b.commands, 1);
    EXPECT_NE(b.FindMessageEntry(kCommand, 1185, 0), nullptr);
    // 1185 and 1188 have a row each; the identifier between them must not match, as the two rows
    // form no range.
    EXPECT_EQ(b.FindMessageEntry(kCommand, 1186, 0), nullptr);
    EXPECT_EQ(b.FindMessageEntry(kCommand, 1189, 0), nullptr);
    EXPECT_EQ(b.FindMessageEntry(kCommand, 1186, 1), nullptr);
}

TEST(CRuntimeClass, DynamicCreationAndDerivation) {
    CObject* o = RUNTIME_CLASS(Derived)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(Base)));
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "Derived");
    delete o;
    EXPECT_EQ(RUNTIME_CLASS(CCmdTarget)->CreateObject(), nullptr);
}
