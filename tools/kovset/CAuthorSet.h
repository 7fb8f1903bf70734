// A set pointed straight at a set file, with the paths the author says the installation will
// have: the tool reads through the same members the channel uses.
#pragma once

#include "set/CSet.h"

#include <optional>
#include <string>

class CAuthorSet : public CSet {
public:
    // False when the file cannot be reached through a drive of the prefix.
    bool Open(const std::string& unixSetFile, const std::string& installPath,
              const std::string& cdPath);
};
