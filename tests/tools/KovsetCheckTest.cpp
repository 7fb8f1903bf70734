// kovset check on set files longer than the channel reads.
#include "RunProgram.h"
#include "set/SetFileKey.h"
#include "set/SetTestSupport.h"

#include <string>
#include <vector>

namespace {

using settest::PrefixFixture;
using settest::WriteBytes;

// A clean set of one entry, padded with lines of keys of their own up to `size` bytes; its last
// line feed is the file's last byte.
std::string CleanSetOfSize(std::size_t size) {
    std::string plain = "n=1\nname_0=A\nlabel_0=L\nver_0=1\n";
    for (int k = 0; plain.size() < size; ++k) {
        std::string line = "pad" + std::to_string(k) + "=";
        const std::size_t room = std::min<std::size_t>(size - plain.size(), 200);
        line.resize(room - 1 < line.size() ? line.size() : room - 1, 'v');
        plain += line + "\n";
    }
    return plain;
}

class KovsetCheck : public PrefixFixture {};

TEST_F(KovsetCheck, AFileLongerThanTheChannelReadsIsReported) {
    struct Case {
        const char* what;
        std::size_t size;
        int status;
        std::string expected; // the whole report after the file's name
    };
    const Case cases[] = {
        {"as long as the channel reads", SET_FILE_READ_LIMIT, 0, ": no problems found\n"},
        {"one byte longer", SET_FILE_READ_LIMIT + 1, 1,
         ": the file is 16777217 bytes long: the channel reads only its first 16777216 bytes and "
         "takes the file as ending there\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plain = CleanSetOfSize(c.size);
        ASSERT_EQ(plain.size(), c.size);
        const std::string path = (setFolder / "long.set").string();
        WriteBytes(path, settest::ScrambleAsIs(plain));
        const ProgramResult r = RunProgram(KOVSET_PATH, {"check", path});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, path + c.expected);
        EXPECT_EQ(r.err, "");
    }
}

} // namespace
