// Writes a generated index file: gen_index FILE ENTRIES [SEED].
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "index_generator.h"

// Hands the command line to WriteIndex and prints the counts it returns; exit status 2 means
// missing arguments, 1 an exception.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_index FILE ENTRIES [SEED]\n");
    return 2;
  }
  try {
    // Without SEED the seed is 1, the same as WriteIndex's own default, so both give the same
    // bytes.
    uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    auto g = xov::bench::WriteIndex(argv[1], std::strtoull(argv[2], nullptr, 10), seed);
    std::printf("%s: %llu files, %llu directories, %llu bytes\n", argv[1],
                static_cast<unsigned long long>(g.files), static_cast<unsigned long long>(g.dirs),
                static_cast<unsigned long long>(g.bytes));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen_index: %s\n", e.what());
    return 1;
  }
  return 0;
}
