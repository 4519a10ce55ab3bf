// What every fuzz target shares: a check that stops the run where it fails, and the input
// as text.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#define KV_FUZZ_REQUIRE(condition)                                                                                     \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            std::abort();                                                                                              \
    } while (0)

namespace fuzz {
inline std::string textOf(const uint8_t *data, size_t size)
{
    return std::string(reinterpret_cast<const char *>(data), size);
}
}
