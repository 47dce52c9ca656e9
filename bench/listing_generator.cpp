// The listing generator: names from a small word list, sizes from a
// heavy-tailed spread, the directory queue walked breadth first as ls -R
// walks a tree.
#include "listing_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <set>
#include <stdexcept>

namespace xov::bench {

// Each pass of the main loop takes one directory off the queue and prints its block: header, total
// line, subdirectories, then files and links. Subdirectories go to the back of the queue to get
// blocks of their own later. All random choices come from the one seeded engine, so adding,
// dropping or moving a draw changes everything written after it.
uint64_t WriteListing(const std::string& path, uint64_t entries, uint64_t seed) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const kWords[] = {"lib",  "util", "tool", "pack", "data", "doc",  "src",
                                       "bin",  "img",  "core", "net",  "gfx",  "snd",  "edit",
                                       "view", "mail", "term", "calc", "game", "font", "test"};
  static const char* const kExts[] = {".zip", ".tar.gz", ".txt",    ".lha", ".iso",
                                      ".deb", ".tgz",    ".readme", ".c",   ".h"};
  std::mt19937_64 rng(seed);
  // Takes the remainder, giving 0 to n - 1; n must not be zero.
  auto pick = [&](uint64_t n) { return static_cast<size_t>(rng() % n); };
  // Keeps the top 53 bits and divides by 2^53, so the result can be 0 but never reaches 1.
  auto uniform = [&] { return static_cast<double>(rng() >> 11) / 9007199254740992.0; };
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  char date[32];
  // Returns the shared buffer, which the next call overwrites, so use it at most once per print
  // call.
  auto make_date = [&] {
    if (uniform() < 0.2)
      std::snprintf(date, sizeof date, "%s %2zu %02zu:%02zu", kMonths[pick(12)], 1 + pick(28),
                    pick(24), pick(60));
    else
      std::snprintf(date, sizeof date, "%s %2zu  %zu", kMonths[pick(12)], 1 + pick(28),
                    1990 + pick(36));
    return date;
  };
  // The empty string stands for the root, printed as "."; other paths are queued without their
  // leading "./".
  std::deque<std::string> queue{""};
  uint64_t written = 0;
  bool first = true;
  while (!queue.empty() && written < entries) {
    const std::string dir = queue.front();
    queue.pop_front();
    std::fprintf(f, "%s%s:\n", first ? "" : "\n", dir.empty() ? "." : ("./" + dir).c_str());
    first = false;
    const size_t k = 20 + pick(381);
    std::fprintf(f, "total %zu\n", k * 4);
    // The set sorts the names and drops duplicates, so a block may hold fewer than k of them.
    std::set<std::string> names;
    for (size_t i = 0; i < k; ++i)
      names.insert(std::string(kWords[pick(21)]) + kWords[pick(21)] + std::to_string(pick(1000)) +
                   kExts[pick(10)]);
    // From 5000 waiting directories on, no more are added, which bounds the queue.
    const size_t dirs = queue.size() < 5000 ? pick(7) : 0;
    for (size_t i = 0; i < dirs && written < entries; ++i, ++written) {
      // The index as suffix keeps sibling directories distinct even when the same word is drawn
      // twice.
      const std::string d = std::string(kWords[pick(21)]) + std::to_string(i);
      std::fprintf(f, "drwxr-xr-x %3d ftp ftp %10d %s %s\n", 2, 4096, make_date(), d.c_str());
      queue.push_back(dir.empty() ? d : dir + "/" + d);
    }
    for (const std::string& name : names) {
      if (written >= entries) break;
      ++written;
      if (uniform() < 0.02) {
        std::fprintf(f, "lrwxrwxrwx   1 ftp ftp %10d %s %s -> ../%s\n", 12, make_date(),
                     name.c_str(), name.c_str());
      } else {
        // Pareto with shape 0.9, as archives' sizes run.
        const double size = 2000.0 / std::pow(1.0 - uniform(), 1.0 / 0.9);
        // The divisor above is never zero, as uniform() stays below 1. A draw of 0.5 gives about
        // 4320 bytes; the cap of 9e9 keeps sizes within the ten-digit column.
        std::fprintf(f, "-rw-r--r--   1 ftp ftp %10lld %s %s\n",
                     static_cast<long long>(std::min(size, 9e9)), make_date(), name.c_str());
      }
    }
  }
  // The position has to be read before fclose, which ends the stream.
  const long bytes = std::ftell(f);
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
  return static_cast<uint64_t>(bytes);
}

uint64_t WriteOneDirListing(const std::string& path, uint64_t entries) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  std::fprintf(f, ".:\ntotal %llu\n", static_cast<unsigned long long>(entries * 4));
  // No random draws: everything follows from i. The remainder is taken before 1000 is added, so
  // sizes run from 1000 to 900999; i = 200 gives 1583800 % 900000 + 1000 = 684800.
  for (uint64_t i = 0; i < entries; ++i)
    std::fprintf(f, "-rw-r--r--   1 ftp ftp %10llu Mar %2llu  2004 file%07llu.zip\n",
                 static_cast<unsigned long long>(1000 + i * 7919 % 900000),
                 static_cast<unsigned long long>(1 + i % 28), static_cast<unsigned long long>(i));
  const long bytes = std::ftell(f);
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
  return static_cast<uint64_t>(bytes);
}

}  // namespace xov::bench
