// Files that are not plain files, for tests of the opens that must refuse them: a FIFO (whose
// open for reading waits for a writer), links to devices and to other places, and a guard that
// ends the test program when an open hangs instead of letting it wait for ever.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kovtest {

// Makes a FIFO (creating its folders) and returns its path.
inline std::string MakeFifo(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}

// Makes a symbolic link (creating its folders) and returns its path.
inline std::string MakeLink(const std::string& target, const std::string& link) {
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return ec ? std::string() : link;
}

// While it lives, an open that blocks ends the program with a message after some seconds.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 10) {
        std::signal(SIGALRM, &OnAlarm);
        alarm(seconds);
    }
    ~HangGuard() { alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    static void OnAlarm(int) {
        static const char message[] = "\nFAILED: an open or read blocked (HangGuard)\n";
        (void)!write(STDERR_FILENO, message, sizeof(message) - 1);
        _exit(EXIT_FAILURE);
    }
};

// A disc folder beside a folder "outside" that holds secret.txt. On the disc, docs/a.txt holds
// "on the disc"; links that stay on it: inside.txt (to docs/a.txt) and docs/again.txt (through
// ".."); links that lead off it: absolute.txt and relative.txt (to the secret), outdir (to the
// folder outside), and loop.txt (to itself). Returns the disc folder.
inline std::string MakeDiscWithLinks(const std::string& scratch) {
    namespace fs = std::filesystem;
    const std::string disc = scratch + "/linked-disc";
    const std::string outside = scratch + "/outside";
    fs::create_directories(disc + "/docs");
    fs::create_directories(outside);
    std::ofstream(disc + "/docs/a.txt", std::ios::binary) << "on the disc";
    std::ofstream(outside + "/secret.txt", std::ios::binary) << "secret";
    MakeLink("docs/a.txt", disc + "/inside.txt");
    MakeLink("../docs/a.txt", disc + "/docs/again.txt");
    MakeLink(outside + "/secret.txt", disc + "/absolute.txt");
    MakeLink("../outside/secret.txt", disc + "/relative.txt");
    MakeLink("../outside", disc + "/outdir");
    MakeLink("loop.txt", disc + "/loop.txt");
    return disc;
}

// The most memory the program has held at once so far, in kilobytes.
inline long PeakMemoryKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace kovtest
