// Runs a program with arguments (no shell) and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args);
