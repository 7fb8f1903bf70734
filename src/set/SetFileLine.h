// Where a line of a set file in memory stands.
#pragma once

#include <cstdint>

struct SetFileLine {
    std::uint32_t offset; // of its first character in the image
    std::uint32_t length; // its characters, without the line feed that ends it
};
