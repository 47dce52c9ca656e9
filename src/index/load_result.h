// What a load tells beside the tree it fills.
#pragma once

#include <cstdint>
#include <string>

namespace xov::index {

struct LoadResult {
  // The file was an `ls -lR` listing, not an index.
  bool listing = false;
  // Lines of a listing that are no header, entry, total or blank line, and
  // the first of them.
  uint64_t skipped = 0;
  std::string first_skipped;
};

}  // namespace xov::index
