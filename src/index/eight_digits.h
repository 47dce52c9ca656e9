// Eight ASCII digits read as one word: the size fields of both formats are
// read this way, without a branch per digit.
#pragma once

#include <cstdint>

namespace xov::index {

// The value of eight ASCII digits held in `v` (loaded from memory on a
// little-endian machine: the first digit in the lowest byte).
inline uint64_t EightDigits(uint64_t v) {
  v -= 0x3030303030303030ULL;
  v = v * 10 + (v >> 8);
  return (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
          (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
         32;
}

}  // namespace xov::index
