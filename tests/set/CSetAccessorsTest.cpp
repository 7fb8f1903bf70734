// The set object's run-time class and its entry accessors.
#include "SetTestSupport.h"

#include <functional>
#include <memory>
#include <string>

namespace {

using settest::PrefixFixture;
using settest::TestSet;

// Checks the set object from creation to its accessors: run-time class data, starting values,
// release of its block, and the values it reads from a set file. The accessor tests bind a set to
// a written file with an install path and a CD path, then read entries by number. The entry count
// is kept after its first reading, while other values follow the current file. Absent entries give
// an empty string, 0 or -1, depending on the accessor.
TEST(SetObject, TakesPartInTheRunTimeClassScheme) {
    std::unique_ptr<CObject> object(CSet::CreateObject());
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, "CSet");
    EXPECT_EQ(object->GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CCmdTarget));
    // 0xFFFF is the schema number MFC gives classes that are not declared for serialization.
    EXPECT_EQ(object->GetRuntimeClass()->m_wSchema, 0xFFFFu);
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    auto* set = dynamic_cast<CSet*>(object.get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->FindMessageEntry(0x0005, 0, 0), nullptr) << "the message map is empty";
}

TEST(SetObject, StartsEmpty) {
    TestSet set;
    EXPECT_EQ(set.m_nService, 0u);
    // -1 means the count has not been read yet; 0 cannot serve for that because it is a valid
    // count.
    EXPECT_EQ(set.m_nEntries, -1);
    EXPECT_EQ(set.m_nCollections, 0);
    EXPECT_EQ(set.m_pReleaseBlock, nullptr);
    EXPECT_EQ(set.GetMfgid(), "");
    EXPECT_EQ(set.GetCDPath(), "");
    EXPECT_EQ(set.GetInstallPath(), "");
    EXPECT_EQ(set.GetVolumeName(), "");
    EXPECT_EQ(set.GetNoKovHtmlName(), "");
    EXPECT_EQ(set.GetNoDvdHtmlName(), "");
    EXPECT_EQ(set.IsService(0), 1);
    EXPECT_EQ(set.IsService(1), 0);
}

TEST(SetObject, DestructorReleasesTheBlock) {
    // Leak checking under the sanitizers shows the block is released.
    auto* set = new TestSet;
    // The set owns this block once it is assigned, so the test must not free it as well.
    set->m_pReleaseBlock = std::malloc(64);
    delete set;
}

TEST(SetObject, SectionNamesDoNotReadFiles) {
    TestSet set;
    // Only -1 is treated specially: it gives the same name as 0, while -2 keeps its sign.
    EXPECT_EQ(set.GetSectionName(-1), "0");
    EXPECT_EQ(set.GetSectionName(-2), "-2");
    EXPECT_EQ(set.GetSectionName(7), "7");
    EXPECT_EQ(set.GetSectionName(0), "0");
}

class SetAccessors : public PrefixFixture {
protected:
    void SetUp() override {
        PrefixFixture::SetUp();
        // The paths given at the end replace the placeholders: {i}logo.gif becomes
        // C:\Inst\logo.gif and {cd}\V becomes e:\V. The install path ends with a backslash and the
        // CD path does not, which is why only the second value brings its own.
        UseSetFile(set,
                   WriteSetFile("n=2\nlabel=DISC\nname=Channel\n"
                                "video_file_4=bg.bmp\ndvd_url_4=http://dvd\nvideo_path_4={cd}\\V\n"
                                "site_url_4=http://site\nlogo_4={i}logo.gif\nname_4=Four\n"
                                "label_4=VOL4\nmovie_thumb_1_3=t13\nmovie_thumb_3_1=t31\n"
                                "button_down_state_4=down\nbutton_roll_state_4=roll\n"
                                "button_up_state_4=up\nbutton_4=plain\n4=bare\n"
                                "button_down_state_-1=minus\n"
                                "scale_left_2=10\nscale_top_2=-20\nscale_right_2=30x\n"
                                "scale_bottom_2=40\nfrom_3=5\nto_3=-1\nfrom_5=x\n"),
                   "C:\\Inst\\", "e:");
    }

    TestSet set;
};

TEST_F(SetAccessors, NumberedStringAccessorsReadPrefixAndNumber) {
    struct Case {
        const char* what;
        std::function<std::string(TestSet&)> read;
        std::string expected;
    };
    // GetMovieThumb puts its second argument first in the key, so (3, 1) reads movie_thumb_1_3;
    // the file also holds movie_thumb_3_1 with another value, which would expose a changed order.
    // GetButtonState picks the key prefix for states 0 to 3. The other states tried, 9 and -1,
    // read the key that is just the number, here 4.
    const Case cases[] = {
        {"GetBackground", [](TestSet& s) { return s.GetBackground(4); }, "bg.bmp"},
        {"GetDVDUrl", [](TestSet& s) { return s.GetDVDUrl(4); }, "http://dvd"},
        {"GetVideoPath", [](TestSet& s) { return s.GetVideoPath(4); }, "e:\\V"},
        {"GetSiteUrl", [](TestSet& s) { return s.GetSiteUrl(4); }, "http://site"},
        {"GetLogo", [](TestSet& s) { return s.GetLogo(4); }, "C:\\Inst\\logo.gif"},
        {"GetName", [](TestSet& s) { return s.GetName(4); }, "Four"},
        {"GetVolume", [](TestSet& s) { return s.GetVolume(4); }, "VOL4"},
        {"GetVolume missing", [](TestSet& s) { return s.GetVolume(5); }, ""},
        {"GetVolumeNameFromFile", [](TestSet& s) { return s.GetVolumeNameFromFile(); }, "DISC"},
        {"GetChannelName", [](TestSet& s) { return s.GetChannelName(); }, "Channel"},
        {"GetMovieThumb(3, 1) reads 1_3", [](TestSet& s) { return s.GetMovieThumb(3, 1); }, "t13"},
        {"GetButtonState 0", [](TestSet& s) { return s.GetButtonState(0, 4); }, "down"},
        {"GetButtonState 1", [](TestSet& s) { return s.GetButtonState(1, 4); }, "roll"},
        {"GetButtonState 2", [](TestSet& s) { return s.GetButtonState(2, 4); }, "up"},
        {"GetButtonState 3", [](TestSet& s) { return s.GetButtonState(3, 4); }, "plain"},
        {"GetButtonState 9", [](TestSet& s) { return s.GetButtonState(9, 4); }, "bare"},
        {"GetButtonState -1", [](TestSet& s) { return s.GetButtonState(-1, 4); }, "bare"},
        {"negative numbers with a minus", [](TestSet& s) { return s.GetButtonState(0, -1); },
         "minus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(set), c.expected);
    }
}

TEST_F(SetAccessors, SizesAndMovieParametersAreIntegers) {
    CRect rect(1, 2, 3, 4);
    set.GetSizes(rect, 2);
    // Text after the digits is ignored, so 30x gives 30, and a minus sign is kept.
    EXPECT_EQ(rect, CRect(10, -20, 30, 40));
    // Entry 9 has no keys, and the rectangle still holds the values of entry 2, so the zeros show
    // that all four sides are overwritten.
    set.GetSizes(rect, 9);
    EXPECT_EQ(rect, CRect(0, 0, 0, 0));

    LONG from = 0;
    LONG to = 0;
    set.GetMovieParam(3, from, to);
    EXPECT_EQ(from, 5);
    EXPECT_EQ(to, -1);
    // Neither -1 nor a value from the file, so the next check shows that both outputs are written.
    from = to = 7;
    set.GetMovieParam(9, from, to);
    EXPECT_EQ(from, -1);
    EXPECT_EQ(to, -1);
    // from_5 holds only x. That gives -1 like a missing key, not 0.
    set.GetMovieParam(5, from, to);
    EXPECT_EQ(from, -1) << "no number gives the default";
}

TEST_F(SetAccessors, OnlyTheEntryCountIsCached) {
    // This first call stores the count of 2, so it has to come before the file is replaced below.
    EXPECT_EQ(set.GetNumberEntrees(), 2);
    EXPECT_EQ(set.GetName(4), "Four");
    UseSetFile(set, WriteSetFile("n=9\nname_4=Changed\n"), "C:\\Inst\\", "e:");
    EXPECT_EQ(set.GetNumberEntrees(), 2) << "the count is read once";
    EXPECT_EQ(set.GetName(4), "Changed") << "every other value is read afresh";
}

TEST_F(PrefixFixture, AnEntryCountOfZeroStaysCached) {
    TestSet set;
    UseSetFile(set, WriteSetFile("name=x\n"));
    // The file has no n key, so the count is 0. It must be kept like any other count, or the next
    // call would read the file again and return 5.
    EXPECT_EQ(set.GetNumberEntrees(), 0);
    WriteSetFile("n=5\n");
    EXPECT_EQ(set.GetNumberEntrees(), 0);
}

TEST_F(PrefixFixture, MissingSetFileGivesEveryDefault) {
    TestSet set;
    UseSetFile(set, DosPathOf(setFolder / "missing.set"));
    EXPECT_EQ(set.GetNumberEntrees(), 0);
    EXPECT_EQ(set.GetBackground(0), "");
    EXPECT_EQ(set.GetChannelName(), "");
    CRect rect(1, 1, 1, 1);
    set.GetSizes(rect, 0);
    EXPECT_EQ(rect, CRect(0, 0, 0, 0));
    // Starting at 0 makes the expected -1 distinguishable from outputs that were left untouched.
    LONG from = 0;
    LONG to = 0;
    set.GetMovieParam(0, from, to);
    EXPECT_EQ(from, -1);
    EXPECT_EQ(to, -1);
}

} // namespace
