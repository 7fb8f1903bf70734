// Runs a program with arguments (no shell) and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int status = -1; // -1 when the program did not exit by itself (killed, or timed out)
    std::string out;
    std::string err;
};

struct ProgramLimits {
    // Bytes any one file the program writes may reach (RLIMIT_FSIZE, SIGXFSZ ignored, so a write
    // past it fails as on a full disk); negative for no limit.
    long long fileSize = -1;
    // A program still running after this long is killed: a test must not hang on a bug.
    int timeoutSeconds = 30;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramLimits& limits = {});
