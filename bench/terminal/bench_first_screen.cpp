// First-screen benchmark: the time from starting the program in an 80 x 25
// pseudo-terminal to its first screen, on generated indexes of 10^4 to
// 10^7 files, beside references measured in the same run: the file read in
// 8 KiB pieces with its lines counted (the floor), `cat`, and optionally an
// earlier build of the program (--before its xov). Medians of --runs starts.
//
//   bench_first_screen [--runs N] [--gen GEN.py] [--before OLD_XOV] [--index FILE]
//                      [ENTRIES...]
//
// With --index, the given index file instead of generated ones.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench_common.h"
#include "first_screen.h"
#include "harness/pty_session.h"
#include "support/scratch_dir.h"

namespace xov::bench {

using test_support::ScratchDir;

namespace {

double MedianStartMs(const std::string& program, const std::string& dir, int runs) {
  std::vector<double> ms;
  for (int r = 0; r < runs; ++r) ms.push_back(FirstScreenMs(program, dir));
  return Median(ms);
}

}  // namespace
}  // namespace xov::bench

int main(int argc, char** argv) {
  using namespace xov::bench;
  try {
    std::string given;
    CommonArgs args = ParseArgs(argc, argv, [&](const std::string& opt, const char* next) {
      if (opt != "--index" || next == nullptr) return 0;
      given = next;
      return 2;
    });
    const int runs = args.runs;
    const std::string& gen = args.gen;
    const std::string& before = args.before;
    std::vector<uint64_t> sizes = args.sizes;
    if (!given.empty()) sizes = {0};
    if (sizes.empty()) sizes = {10000, 100000, 1000000, 10000000};
    const std::string xov = xov::e2e::BuiltProgram("xov");
    std::printf("generator: %s; medians of %d starts; floor and cat: best of %d\n",
                gen.empty() ? "built-in" : gen.c_str(), runs, runs);
    std::printf("%9s %8s %9s %8s %10s %8s %6s %10s %8s\n", "files", "file MB", "floor ms", "cat ms",
                "screen ms", "x floor", "x cat", "before ms", "x floor");
    for (uint64_t files : sizes) {
      ScratchDir dir("bench_first_screen");
      const std::string path = dir.File("00index.txt");
      const IndexFile ix = given.empty() ? MakeIndex(gen, path, files) : LinkIndex(given, path);
      ReadFloorMs(ix.path);  // brings the file into the page cache
      double floor = BestFloorMs(ix.path, runs), cat = 1e300;
      for (int r = 0; r < runs; ++r) cat = std::min(cat, CatMs(ix.path));
      double now = MedianStartMs(xov, dir.Path(), runs);
      char old[24] = "-", old_x[16] = "-";
      if (!before.empty()) {
        double then = MedianStartMs(before, dir.Path(), runs);
        std::snprintf(old, sizeof old, "%.1f", then);
        std::snprintf(old_x, sizeof old_x, "%.2f", then / floor);
      }
      std::printf("%9llu %8.1f %9.2f %8.2f %10.1f %8.2f %6.2f %10s %8s\n",
                  static_cast<unsigned long long>(files), static_cast<double>(ix.bytes) / 1e6,
                  floor, cat, now, now / floor, now / cat, old, old_x);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_first_screen: %s\n", e.what());
    return 1;
  }
  return 0;
}
