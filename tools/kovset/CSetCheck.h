// Finds what the set readers would silently swallow in a set file.
#pragma once

#include <string>
#include <vector>

class CSetCheck {
public:
    struct Finding {
        int line; // 0 for the file as a whole
        std::string message;
    };

    // `bytes` is the set file as stored; the paths are those the macros
    // will stand for.
    static std::vector<Finding> Run(const std::string& bytes, const std::string& installPath,
                                    const std::string& cdPath);
};
