// Sort benchmark: the orders of one directory of 10^6 files (by name, by
// size, by a listing's dates), as Alt-O sorts it once per directory and
// order. Names are random words with shared beginnings, as archives name
// their files (prog0001.zip, prog0002.zip...), sizes and dates random.
//
//   bench_sort [--runs N] [--files N] [--seed S]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "tree/item.h"
#include "tree/order.h"

namespace {

using namespace xov::bench;
using xov::tree::EntryOrder;

const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One file's name: a stem from a small set (so that many names share
// their first bytes), a number, an extension.
std::string Name(std::mt19937_64& rng) {
  static const char* const Stems[] = {"prog", "util", "readme", "Setup", "driver", "fix", "game"};
  static const char* const Exts[] = {".zip", ".txt", ".tar.gz", ".exe", ".lzh"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%llu%s", Stems[rng() % 7],
                static_cast<unsigned long long>(rng() % 1000000), Exts[rng() % 5]);
  return buf;
}

// A date as a listing gives it, in one of its three forms.
std::string Date(std::mt19937_64& rng) {
  char buf[64];
  const int month = static_cast<int>(rng() % 12), day = static_cast<int>(rng() % 28 + 1);
  const int year = 1990 + static_cast<int>(rng() % 35);
  switch (rng() % 3) {
    case 0:
      std::snprintf(buf, sizeof buf, "%s %2d  %d", Months[month], day, year);
      break;
    case 1:
      std::snprintf(buf, sizeof buf, "%s %2d %02d:%02d", Months[month], day,
                    static_cast<int>(rng() % 24), static_cast<int>(rng() % 60));
      break;
    default:
      std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d", year, month + 1, day,
                    static_cast<int>(rng() % 24), static_cast<int>(rng() % 60));
  }
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  long files = 1000000;
  unsigned long long seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--files") == 0) files = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  std::mt19937_64 rng(seed);
  xov::tree::RootO root;
  for (long i = 0; i < files; ++i)
    root.AddFile(Name(rng), Date(rng), static_cast<int32_t>(rng() % 100000000));
  const xov::tree::ListingToday today{2024, 6, 15};
  std::printf("one directory of %ld files, %d runs (ms: best, median, worst)\n", files, runs);
  for (EntryOrder order :
       {EntryOrder::Index, EntryOrder::Name, EntryOrder::Size, EntryOrder::Date}) {
    std::vector<double> ms;
    size_t check = 0;
    for (int r = 0; r < runs; ++r) {
      auto t0 = BenchClock::now();
      std::vector<xov::tree::ItemP> sorted = EntriesInOrder(root, order, today);
      ms.push_back(MsSince(t0));
      check += sorted.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-20s %7.1f %7.1f %7.1f   (target 100)%s\n",
                std::string(OrderName(order)).c_str(), ms.front(), Median(ms), ms.back(),
                check == static_cast<size_t>(files) * static_cast<size_t>(runs) ? "" : " WRONG");
  }
  return 0;
}
