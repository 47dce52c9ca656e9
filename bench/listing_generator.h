// A deterministic generator of `ls -lR` listings shaped like a mirror's,
// for the benchmarks.
#pragma once

#include <cstdint>
#include <string>

namespace xov::bench {

// Writes a GNU `ls -lR` listing of `entries` entries to `path`: directories
// of 20-400 entries (a few thousand in all, breadth first), about 2 % links,
// dates in both forms, sizes up to a few GB. Gives the bytes written; the
// same arguments always give the same bytes. Throws on a write error.
uint64_t WriteListing(const std::string& path, uint64_t entries, uint64_t seed = 1);

// Writes a listing of one directory of `entries` files (one header, one
// `total` line): the shape whose parts can only be cut inside a directory.
// Gives the bytes written. Throws on a write error.
uint64_t WriteOneDirListing(const std::string& path, uint64_t entries);

}  // namespace xov::bench
