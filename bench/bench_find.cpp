// Search benchmark: FindAll over every entry of indexes of 10^6 and 10^7
// files, and the list search (NextMatch) that finds nothing in one
// directory of 10^6 files, each beside references measured in the same
// run: the index file read in 8 KiB pieces (the floor), one memchr pass
// over the searched text (memory speed), and the same search entry by
// entry (the way the search went before it scanned packed text).
//
//   bench_find [--runs N] [--gen GEN.py] [--flat N] [ENTRIES...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bench_common.h"
#include "index/input.h"
#include "index/parser.h"
#include "support/flat_index.h"
#include "tree/find.h"
#include "tree/item.h"
#include "tree/search.h"

namespace {

using namespace xov::bench;
using namespace xov::test_support;
using xov::tree::ItemP;

struct Timed {
  std::vector<double> ms;
  size_t result = 0;
  double Best() const { return *std::min_element(ms.begin(), ms.end()); }
};

template <class F>
Timed Time(int runs, F&& f) {
  Timed t;
  for (int r = 0; r < runs; ++r) {
    auto t0 = BenchClock::now();
    t.result = f();
    t.ms.push_back(MsSince(t0));
  }
  return t;
}

void Load(xov::tree::RootO& root, const std::string& path) {
  xov::index::InputO in;
  if (!in.Open(path)) throw std::runtime_error("cannot open " + path);
  xov::index::InitRoot(root, in);
}

// Every file and directory of the tree, directory by directory.
std::vector<ItemP> Entries(const xov::tree::DirO& root) {
  std::vector<ItemP> all;
  std::vector<const xov::tree::DirO*> todo{&root};
  while (!todo.empty()) {
    const xov::tree::DirO* d = todo.back();
    todo.pop_back();
    for (auto s = d->DirF(); s; s = s->NextDir()) {
      all.push_back(s);
      todo.push_back(s);
    }
    for (auto f = d->FileF(); f; f = f->NextFile()) all.push_back(f);
  }
  return all;
}

const void* volatile g_sink;

// One memchr pass for a byte that is not there over the entries' names
// and descriptions copied into one buffer: the speed of memory.
double MemchrMs(const std::vector<ItemP>& entries, int runs) {
  std::string text;
  for (ItemP i : entries) text.append(i->Name()).append(i->Desc());
  Timed t = Time(runs, [&] {
    g_sink = std::memchr(text.data(), '\x01', text.size());
    return text.size();
  });
  return t.Best();
}

// The references for a search over `entries` of the index at `path`.
struct References {
  double floor;  // ms
  double text;   // MB of names and descriptions
  double mem;    // ms, one memchr pass over that text
};

References Measure(const std::string& path, const std::vector<ItemP>& entries, int runs) {
  size_t text = 0;
  for (ItemP i : entries) text += i->Name().size() + i->Desc().size();
  return {BestFloorMs(path, runs), static_cast<double>(text) / 1e6, MemchrMs(entries, runs)};
}

void FindAllFigures(const std::string& gen, uint64_t files, int runs) {
  static xov::tree::RootO root;
  std::string path = "/tmp/xov_bench_find_" + std::to_string(files) + ".txt";
  IndexFile ix = MakeIndex(gen, path, files);
  Load(root, path);
  std::vector<ItemP> all = Entries(root);
  const References ref = Measure(path, all, runs);
  std::printf(
      "\nFindAll, %s generator, %llu files, %zu entries, %.1f MB of text; floor %.1f ms, "
      "memchr over the text %.2f ms\n",
      ix.kind.c_str(), static_cast<unsigned long long>(files), all.size(), ref.text, ref.floor,
      ref.mem);
  std::printf("%-10s %9s %10s %10s %12s %10s %8s\n", "string", "matches", "best ms", "median ms",
              "one by one", "x memchr", "MB");
  for (const char* s : {"tetris", "needle", "4.2", "zip", "e"}) {
    Timed fast = Time(runs, [&] { return xov::tree::FindAll(root, s).size(); });
    Timed plain = Time(1, [&] {
      size_t n = 0;
      for (ItemP i : all) n += i->Matches(s);
      return n;
    });
    if (plain.result != fast.result)
      throw std::runtime_error("FindAll and the plain pass disagree");
    std::printf("%-10s %9zu %10.2f %10.2f %12.2f %10.2f %8.1f\n", s, fast.result, fast.Best(),
                Median(fast.ms), plain.Best(), fast.Best() / ref.mem,
                static_cast<double>(fast.result * sizeof(ItemP)) / 1e6);
  }
  root.Done();
  std::remove(path.c_str());
}

void DirectoryMiss(uint64_t files, int runs) {
  static xov::tree::RootO root;
  std::string path = "/tmp/xov_bench_flat_" + std::to_string(files) + ".txt";
  FlatIndex ix = WriteFlatIndex(path, files);
  Load(root, path);
  std::vector<ItemP> list;
  for (auto f = root.FileF(); f; f = f->NextFile()) list.push_back(f);
  const References ref = Measure(path, list, runs);
  std::printf(
      "\nList search in one directory of %llu files (%.1f MB of text), from the first "
      "entry round to it; floor %.1f ms, memchr over the text %.2f ms\n",
      static_cast<unsigned long long>(ix.files), ref.text, ref.floor, ref.mem);
  std::printf("%-10s %9s %10s %10s %12s %10s  %s\n", "string", "found at", "best ms", "median ms",
              "one by one", "x memchr", "target 8 ms");
  for (std::string_view s :
       {kAbsent, std::string_view("q4.2x"), kNeedle, std::string_view("ZIP")}) {
    Timed fast = Time(runs, [&] { return static_cast<size_t>(xov::tree::NextMatch(list, 0, s)); });
    Timed plain = Time(runs, [&] {
      for (size_t at = 1; at < list.size(); ++at)
        if (list[at]->Matches(s)) return at;
      return size_t{0};
    });
    if (plain.result != fast.result)
      throw std::runtime_error("NextMatch and the plain pass disagree");
    std::printf("%-10.*s %9zu %10.2f %10.2f %12.2f %10.2f  %s\n", static_cast<int>(s.size()),
                s.data(), fast.result, fast.Best(), Median(fast.ms), plain.Best(),
                fast.Best() / ref.mem,
                fast.result != 0 ? "" : (Median(fast.ms) <= 8 ? "met" : "MISSED"));
  }
  root.Done();
  std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    uint64_t flat = 1000000;
    CommonArgs args = ParseArgs(argc, argv, [&](const std::string& opt, const char* next) {
      if (opt != "--flat" || !next) return 0;
      flat = std::strtoull(next, nullptr, 10);
      return 2;
    });
    if (args.sizes.empty()) args.sizes = {1000000, 10000000};
    if (flat > 0) DirectoryMiss(flat, args.runs);
    for (uint64_t files : args.sizes) FindAllFigures(args.gen, files, args.runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_find: %s\n", e.what());
    return 1;
  }
  return 0;
}
