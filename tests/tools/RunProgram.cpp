/*
 * Runs a program in a forked child whose stdout and stderr go to two temporary files, and waits
 * for it against a deadline. Files take output of any length while the parent only waits; a full
 * pipe would block the child. Once the child is gone, the files are read back and unlinked.
 */
#include "RunProgram.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Called in the child between fork and exec, so the limit binds the program and not the test
// process. It also covers the files that capture stdout and stderr.
void ApplyFileSizeLimit(long long bytes) {
    if (bytes < 0) {
        return;
    }
    std::signal(SIGXFSZ, SIG_IGN); // stays ignored across exec
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// The child's wait status, after killing it if it outlives the timeout.
int WaitWithTimeout(pid_t pid, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (true) {
        // With WNOHANG the result is 0 while the child still runs, which leads on to the deadline
        // check.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || done < 0) {
            return done == pid ? status : -1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child. The status now tells of a signal, so RunProgram keeps its
            // -1.
            waitpid(pid, &status, 0);
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramLimits& limits) {
    char outTemplate[] = "/tmp/kovset-out-XXXXXX";
    char errTemplate[] = "/tmp/kovset-err-XXXXXX";
    const int outFd = mkstemp(outTemplate);
    const int errFd = mkstemp(errTemplate);
    ProgramResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        ApplyFileSizeLimit(limits.fileSize);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; the caller sees an ordinary exit status of 127. _exit
        // skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    if (pid > 0) {
        const int status = WaitWithTimeout(pid, limits.timeoutSeconds);
        if (status >= 0 && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
    }
    close(outFd);
    close(errFd);
    // Opening by path reads from the start; outFd shares its offset with the child's stdout.
    result.out = Slurp(outTemplate);
    result.err = Slurp(errTemplate);
    unlink(outTemplate);
    unlink(errTemplate);
    return result;
}
