// Writers killed with SIGKILL at random moments: the registry file must always parse, hold each
// write either whole or not at all, and keep no temporary file past the next write.
#include "platform/registry/RegFileFormat.h"
#include "platform/registry/RegistryStore.h"
#include "support/TempPrefix.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Checks that the registry file survives the sudden death of the processes writing it. Each round
// forks two writers that store numbered values through the registry calls and report each finished
// write over a pipe; the parent kills them after random delays and waits for their end before it
// reads the file. It parses the file's bytes into a fresh tree, apart from its own open key, and
// compares each writer's values with what the reported count predicts. The values found are the
// starting point of the next round. A write by the parent must then clear away any temporary file.
constexpr const char* kMainKey = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";
constexpr int kWriters = 2;
constexpr int kValuesPerWriter = 3;
constexpr int kRounds = 60;
// Both deadlines of a round count from the same start, so 60 rounds sleep for about 1.2 s at the
// most (60 * 20 ms).
constexpr int kLongestLifeMicroseconds = 20000;
// The parent reads the pipe only after the kill, so the reports must fit in it: 10000 counts of 4
// bytes are 40000 bytes, below the 64 KiB a Linux pipe holds by default.
constexpr std::uint32_t kMostWrites = 10000; // a writer nobody killed ends by itself
constexpr unsigned kDefaultSeed = 1729;

// The seed fixes the delays drawn, not how the processes are scheduled, so repeating it need not
// hit the same write. Text that is no number reads as 0.
unsigned Seed() {
    const char* text = std::getenv("KOV_CRASH_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : kDefaultSeed;
}

std::string ValueName(int writer, int slot) {
    return "w" + std::to_string(writer) + "_v" + std::to_string(slot);
}

// What write number `i` of a round stores: unique over the whole test.
std::string WrittenValue(int round, std::uint32_t i) {
    return std::to_string(round) + "." + std::to_string(i);
}

// The size counts the terminating NUL, which StringValue takes off again.
LONG SetString(HKEY key, const std::string& name, const std::string& text) {
    return RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Writes write 1, 2, 3... of the round into its values in turn, and reports each one done on
// `doneFd` once the call has returned.
[[noreturn]] void RunWriter(int writer, int round, int doneFd) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        // The child must not return into the test: its copy of the Writers object would be
        // destroyed there and kill the writer forked before it.
        _exit(2);
    }
    for (std::uint32_t i = 1; i <= kMostWrites; ++i) {
        if (SetString(key, ValueName(writer, static_cast<int>(i % kValuesPerWriter)),
                      WrittenValue(round, i)) != ERROR_SUCCESS) {
            _exit(3);
        }
        // Four bytes are below PIPE_BUF, so the pipe takes the count whole or not at all, and a
        // kill cannot leave half a number.
        if (write(doneFd, &i, sizeof(i)) != static_cast<ssize_t>(sizeof(i))) {
            _exit(4);
        }
    }
    _exit(0);
}

struct Writer {
    pid_t pid = -1;
    int doneFd = -1; // read end
};

// Kills and reaps the writers of a round, whatever way the test leaves it.
class Writers {
public:
    ~Writers() {
        for (const Writer& w : m_writers) {
            KillAndReap(w);
            close(w.doneFd);
        }
    }
    void Add(Writer w) { m_writers.push_back(w); }
    const std::vector<Writer>& All() const { return m_writers; }

    static void KillAndReap(const Writer& w) {
        // kill() with -1, the default pid, would signal every process the caller may signal.
        if (w.pid > 0) {
            kill(w.pid, SIGKILL);
            // The file is settled only when this returns; until then the writer may still be
            // inside a system call.
            waitpid(w.pid, nullptr, 0);
        }
    }

private:
    std::vector<Writer> m_writers;
};

// The last write the writer reported done (0 for none); the writer must be dead.
std::uint32_t LastReportedWrite(int doneFd) {
    std::uint32_t last = 0;
    std::uint32_t i = 0;
    // Blocks while a live writer keeps its end open, and stops at end of file once it is dead.
    while (read(doneFd, &i, sizeof(i)) == static_cast<ssize_t>(sizeof(i))) {
        last = i;
    }
    return last;
}

// What a writer's values hold after its first `n` writes of the round.
std::vector<std::string> StateAfter(std::uint32_t n, int round,
                                    const std::vector<std::string>& before) {
    std::vector<std::string> state = before;
    for (std::uint32_t i = 1; i <= n; ++i) {
        // Write 1 goes to slot 1 and write 3 to slot 0, as in RunWriter. With n = 4 in round 7 the
        // slots hold "7.3", "7.4" and "7.2".
        state[i % kValuesPerWriter] = WrittenValue(round, i);
    }
    return state;
}

std::string StringValue(const kov::RegistryKey* key, const std::string& name) {
    const kov::RegistryValue* value = key != nullptr ? key->FindValue(name) : nullptr;
    // Empty data is turned away here because the line below takes one byte off the end.
    if (value == nullptr || value->type != REG_SZ || value->data.empty()) {
        return "<none>";
    }
    return std::string(value->data.begin(), value->data.end() - 1);
}

const kov::RegistryKey* MainKey(const kov::RegistryKey& top) {
    const kov::RegistryKey* key = top.FindSubKey("HKEY_LOCAL_MACHINE");
    for (const char* name : {"SOFTWARE", "Brisfen Technologies", "Marrowdeck", "Main"}) {
        // Once a step is missing, the null is carried through the remaining names.
        key = key != nullptr ? key->FindSubKey(name) : nullptr;
    }
    return key;
}

// Whatever lies beside the registry file but its lock file.
std::vector<std::string> LeftBesideTheFile(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("system.reg") && name != "system.reg" && name != "system.reg.lock") {
            names.push_back(name);
        }
    }
    return names;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += (joined.empty() ? "" : " ") + text;
    }
    return joined;
}

TEST(RegistryCrash, KilledWritersLeaveEachWriteWholeOrAbsentAndNoTemporaryFile) {
    kovtest::TempPrefix prefix;
    const std::string file = prefix.Prefix() + "/system.reg";
    const unsigned seed = Seed();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> life(0, kLongestLifeMicroseconds);

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    std::vector<std::vector<std::string>> values(kWriters,
                                                 std::vector<std::string>(kValuesPerWriter));
    for (int w = 0; w < kWriters; ++w) {
        for (int slot = 0; slot < kValuesPerWriter; ++slot) {
            values[w][slot] = "initial";
            ASSERT_EQ(SetString(key, ValueName(w, slot), values[w][slot]), ERROR_SUCCESS);
        }
    }

    int killedMidWrite = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string where = "seed " + std::to_string(seed) +
                                  " (KOV_CRASH_SEED repeats it), round " + std::to_string(round);
        Writers writers;
        for (int w = 0; w < kWriters; ++w) {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(fds[0]);
                RunWriter(w, round, fds[1]);
            }
            // While the parent holds this write end, LastReportedWrite would never see end of
            // file. Closing it before the next fork also keeps it out of the second writer.
            close(fds[1]);
            writers.Add({pid, fds[0]});
        }
        const auto start = std::chrono::steady_clock::now();
        for (const Writer& w : writers.All()) {
            // The deadlines are not sorted: with 15000 and then 4000, the second writer is killed
            // as soon as the first is reaped.
            std::this_thread::sleep_until(start + std::chrono::microseconds(life(random)));
            Writers::KillAndReap(w);
        }

        const std::string bytes = ReadFile(file);
        auto top = kov::RegistryStore::EmptyTree();
        const std::optional<kov::RegParseError> fault = kov::RegFileFormat::Apply(bytes, *top);
        ASSERT_FALSE(fault) << where << ": line " << fault->line << ": " << fault->message;
        const kov::RegistryKey* main = MainKey(*top);
        ASSERT_NE(main, nullptr) << where;
        for (int w = 0; w < kWriters; ++w) {
            std::vector<std::string> found;
            for (int slot = 0; slot < kValuesPerWriter; ++slot) {
                found.push_back(StringValue(main, ValueName(w, slot)));
            }
            // Every reported write is in; the one under way when the kill came may be too.
            const std::uint32_t reported = LastReportedWrite(writers.All()[w].doneFd);
            const bool asReported = found == StateAfter(reported, round, values[w]);
            // A kill between the return of the registry call and the report leaves one write more
            // than reported. With 4 reported, the state after 4 or after 5 passes; a mix of the
            // two does not.
            const bool withTheNext = found == StateAfter(reported + 1, round, values[w]);
            EXPECT_TRUE(asReported || withTheNext) << where << ", writer " << w << ": " << reported
                                                   << " writes reported, values " << Joined(found);
            // Either state may be the true one, so the next round builds on what the file holds.
            values[w] = found;
        }

        // A leftover shows that a kill landed inside a write. Whether that happens depends on
        // timing, so the count is recorded and not checked.
        killedMidWrite += LeftBesideTheFile(prefix.Prefix()).empty() ? 0 : 1;
        // The name "round" belongs to neither writer, so this write leaves the compared values as
        // they are.
        ASSERT_EQ(SetString(key, "round", std::to_string(round)), ERROR_SUCCESS) << where;
        const std::vector<std::string> left = LeftBesideTheFile(prefix.Prefix());
        EXPECT_TRUE(left.empty()) << where << ": left after the next write: " << Joined(left);
    }
    RecordProperty("RoundsWithAWriterKilledMidWrite", killedMidWrite);
    RegCloseKey(key);
}

} // namespace
