// A deterministic generator of realistic index files for the benchmarks.
#pragma once

#include <cstdint>
#include <string>

namespace xov::bench {

struct GeneratedIndex {
  uint64_t files = 0;  // file entries written
  uint64_t dirs = 0;   // directory entries written (each with its own block)
  uint64_t bytes = 0;  // size of the file
};

// Writes an index of `files` file entries to `path`: about one directory per
// 40 files in a tree up to 5 levels deep, names of 6-20 characters,
// descriptions of 20-54, sizes of 3 to 7 digits (a name too long for its
// size goes on a line of its own, the size on the next), CR LF line ends.
// The same arguments always give the same bytes. Throws on a write error.
GeneratedIndex WriteIndex(const std::string& path, uint64_t files, uint64_t seed = 1);

}  // namespace xov::bench
