// Folding the letters a-z to A-Z, the only case the index format knows:
// searches and the list view's letter jump compare names through it.
#pragma once

#include <cstdint>

namespace xov::tree {

inline uint8_t Upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

}  // namespace xov::tree
