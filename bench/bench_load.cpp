// Load benchmark: for indexes of 10^4 to 10^7 file entries, the load into
// the tree in a fresh child process (time, time per entry, peak memory),
// beside references measured in the same run: the file read in 8 KiB
// pieces with its lines counted (the floor), `cat`, and optionally the
// same load by an earlier build (--before its bench_load). With --deep, the
// peak memory of indexes whose one header is D levels deep. Each index's
// row is followed by the encoding the load guessed for it and the time of
// the UTF-8 check behind the guess, on one thread.
//
//   bench_load [--dir DIR] [--runs N] [--keep] [--gen GEN.py] [--before OLD]
//              [--deep D,D,...] [--shapes SCALE] [ENTRIES...]
//
// With --shapes, the peak memory of loading indexes of hostile shapes (many
// empty blocks, many directories, long names and lines; SCALE 1 is full
// size, 0.1 a tenth) on threads beside the same load in order, and of the
// realistic generator's indexes when --gen is given; with --before, the
// earlier build's peaks of the same files beside them.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "index/input.h"
#include "index/parser.h"
#include "index/utf8_check.h"
#include "tree/item.h"

namespace {

using namespace xov::bench;

// Counts the entries of the tree without recursion.
uint64_t CountEntries(const xov::tree::DirO& root) {
  uint64_t n = 0;
  std::vector<const xov::tree::DirO*> todo{&root};
  while (!todo.empty()) {
    const xov::tree::DirO* d = todo.back();
    todo.pop_back();
    n += d->FileNr() + d->DirNr();
    for (auto s = d->DirF(); s; s = s->NextDir()) todo.push_back(s);
  }
  return n;
}

// Runs in the child: load, peak memory, free; the figures go to stdout as
// "load_ms free_ms peak_kb entries" (earlier builds print the same). In
// order: on the program's thread alone, as through a pipe.
int ChildLoad(const char* path, bool in_order) {
  static xov::tree::RootO root;
  xov::index::InputO in;
  auto t0 = BenchClock::now();
  if (!in.Open(path)) return 3;
  xov::index::Threading threading;
  if (in_order) threading.from = UINT64_MAX;
  xov::index::InitRoot(root, in, {}, threading);
  double load = MsSince(t0);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  uint64_t entries = CountEntries(root);
  auto t2 = BenchClock::now();
  root.Done();
  std::printf("%.3f %.3f %ld %llu\n", load, MsSince(t2), ru.ru_maxrss,
              static_cast<unsigned long long>(entries));
  return 0;
}

// Runs in the child: the load's guess of the index's encoding, and the
// best time of the UTF-8 check that makes it over the whole file on one
// thread, fed in the reader's pieces from memory.
int ChildGuess(const char* path, int runs) {
  static xov::tree::RootO root;
  xov::index::InputO in;
  if (!in.Open(path)) return 3;
  const bool utf8 = xov::index::InitRoot(root, in) == xov::console::Encoding::Utf8;
  root.Done();
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto t0 = BenchClock::now();
    xov::index::Utf8Check check;
    for (size_t at = 0; at < bytes.size(); at += xov::index::InputO::BufSize)
      check.Feed(bytes.data() + at, std::min(xov::index::InputO::BufSize, bytes.size() - at));
    best = std::min(best, MsSince(t0));
    if (check.IsUtf8() != utf8) return 4;
  }
  std::printf("%s; the UTF-8 check %.1f ms on one thread (%.0f GB/s)\n",
              utf8 ? "UTF-8" : "code page 437", best,
              static_cast<double>(bytes.size()) / best / 1e6);
  return 0;
}

struct Loaded {
  std::vector<double> ms;
  long peak_kb = 0;
  uint64_t entries = 0;
  double Best() const { return *std::min_element(ms.begin(), ms.end()); }
  double Median() const { return xov::bench::Median(ms); }
};

// One load of `path` by `program` (`how`: --child or --child-in-order),
// added to `l`.
void LoadOnce(const std::string& program, const std::string& path, Loaded& l,
              const char* how = "--child") {
  std::string out;
  RunMs({program, how, path}, &out);
  std::istringstream in(out);
  double load = 0, free_ms = 0;
  long peak = 0;
  unsigned long long entries = 0;
  if (!(in >> load >> free_ms >> peak >> entries))
    throw std::runtime_error("no figures from the child");
  l.ms.push_back(load);
  l.peak_kb = std::max(l.peak_kb, peak);
  l.entries = entries;
}

Loaded LoadRuns(const std::string& program, const std::string& path, int runs,
                const char* how = "--child") {
  Loaded l;
  for (int r = 0; r < runs; ++r) LoadOnce(program, path, l, how);
  return l;
}

std::string Self() {
  char exe[4096];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  return len > 0 ? std::string(exe, static_cast<size_t>(len)) : "/proc/self/exe";
}

void DeepTrees(const std::string& dir, const std::string& before,
               const std::vector<uint64_t>& depths) {
  // The process before any entry: the peak of loading an empty index.
  std::string empty = dir + "/xov_bench_empty.txt";
  std::ofstream(empty, std::ios::binary).flush();
  const double base = static_cast<double>(LoadRuns(Self(), empty, 1).peak_kb) / 1024;
  std::remove(empty.c_str());
  std::printf(
      "\nDeep tree: one header D levels deep (a/a/...:), peak RSS of the load; "
      "%.1f MB for an empty index\n",
      base);
  std::printf("%9s %9s %10s %10s %12s %12s\n", "depth", "file MB", "peak MB", "2x+16 MB",
              "before MB", "per level B");
  for (uint64_t depth : depths) {
    std::string path = dir + "/xov_bench_deep_" + std::to_string(depth) + ".txt";
    {
      std::ofstream f(path, std::ios::binary);
      f << "a/\n\n";
      for (uint64_t i = 0; i < depth; ++i) f << (i + 1 < depth ? "a/" : "a:");
      f << "\nf.txt                 1\n\n";
    }
    const double mb = static_cast<double>(FileBytes(path)) / 1e6;
    Loaded now = LoadRuns(Self(), path, 1);
    std::string old = "-";
    // An earlier build kept every path: 891 MB at depth 30,000, growing
    // with the square; deeper ones are not run.
    if (!before.empty() && depth <= 30000) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.1f",
                    static_cast<double>(LoadRuns(before, path, 1).peak_kb) / 1024);
      old = buf;
    }
    double peak = static_cast<double>(now.peak_kb) / 1024;
    std::printf("%9llu %9.2f %10.1f %10.1f %12s %12.0f\n", static_cast<unsigned long long>(depth),
                mb, peak, 2 * mb + 16, old.c_str(),
                (peak - base) * 1024 * 1024 / static_cast<double>(depth));
    std::remove(path.c_str());
  }
}

// The hostile shapes, `scale` 1 at full size.
struct Shape {
  const char* name;
  void (*write)(std::ofstream& f, double scale);
};

const Shape kShapes[] = {
    {"10^7 empty blocks of one directory",
     [](std::ofstream& f, double scale) {
       f << "a/\n\n";
       for (uint64_t i = Scaled(1e7, scale); i > 0; --i) f << "a:\n\n";
     }},
    {"2 M directories of one file each",
     [](std::ofstream& f, double scale) { WriteOneFileDirs(f, scale); }},
    {"3.7 M equal directory names, then 2,000 blocks of long descriptions",
     [](std::ofstream& f, double scale) {
       for (uint64_t i = Scaled(3.7e6, scale); i > 0; --i) f << "x/\n";
       f << "\n";
       const std::string desc(200, 'w');
       for (uint64_t b = 0; b < Scaled(2000, scale); ++b) {
         f << "x:\n";
         for (int i = 0; i < 700; ++i) f << "file.zip          12345  " << desc << "\n";
         f << "\n";
       }
     }},
    {"2,000 names of 65,537 bytes",
     [](std::ofstream& f, double scale) {
       const uint64_t n = Scaled(2000, scale);
       for (uint64_t b = 0; b < n / 10; ++b) f << 'd' << b << "/\n";
       f << "\n";
       for (uint64_t b = 0; b < n / 10; ++b) {
         f << 'd' << b << ":\n";
         for (int i = 0; i < 10; ++i)
           f << std::string(65537, static_cast<char>('a' + i)) << "\n                     1\n";
         f << "\n";
       }
     }},
    {"eight lines of 95 MiB in eight blocks",
     [](std::ofstream& f, double scale) {
       for (int b = 0; b < 8; ++b) f << 'd' << b << "/\n";
       f << "\n";
       const std::string line(Scaled(95 << 20, scale), 'L');
       for (int b = 0; b < 8; ++b) f << 'd' << b << ":\n" << line << "\n                     1\n\n";
     }},
    {"5 M tiny directories in the root block",
     [](std::ofstream& f, double scale) {
       for (uint64_t i = Scaled(5e6, scale); i > 0; --i) f << 'd' << i << "/\n";
     }},
};

// One shape's row: peaks threaded and in order, and with `before` the same
// two of the earlier build, loaded in turn with this one.
void ShapeRow(const std::string& name, const std::string& path, const std::string& before) {
  const double mb = static_cast<double>(FileBytes(path)) / 1e6;
  // The builds in turn, each first every other round, the best time of
  // three: the first load after a big file was written took two to five
  // times as long, whichever build ran it.
  Loaded threaded, in_order, bt, bo;
  for (int r = 0; r < 3; ++r) {
    if (r % 2 == 1 && !before.empty())
      LoadOnce(before, path, bt), LoadOnce(before, path, bo, "--child-in-order");
    LoadOnce(Self(), path, threaded);
    LoadOnce(Self(), path, in_order, "--child-in-order");
    if (r % 2 == 0 && !before.empty())
      LoadOnce(before, path, bt), LoadOnce(before, path, bo, "--child-in-order");
  }
  const double t = static_cast<double>(threaded.peak_kb) / 1024;
  const double o = static_cast<double>(in_order.peak_kb) / 1024;
  std::printf("| %s | %.0f | %.1f (%.0f ms) | %.1f (%.0f ms) | %.2f |", name.c_str(), mb, t,
              threaded.Best(), o, in_order.Best(), t / o);
  if (!before.empty()) {
    const double bt_mb = static_cast<double>(bt.peak_kb) / 1024;
    const double bo_mb = static_cast<double>(bo.peak_kb) / 1024;
    std::printf(" %.1f (%.0f ms) | %.1f (%.0f ms) | %.2f |", bt_mb, bt.Best(), bo_mb, bo.Best(),
                bt_mb / bo_mb);
  }
  std::printf("\n");
  std::fflush(stdout);
}

void Shapes(const std::string& dir, const std::string& gen, const std::string& before, double scale,
            bool keep) {
  std::printf(
      "\nPeak RSS by shape (scale %.2f): on threads from a regular file beside the same "
      "load in order\n\n",
      scale);
  std::printf(
      "| shape | file MB | threaded MB (load) | in order MB (load) | threaded / in order |%s\n",
      before.empty() ? ""
                     : " before: threaded MB (load) | before: in order MB (load) | before: "
                       "threaded / in order |");
  std::printf("|---|---:|---:|---:|---:|%s\n", before.empty() ? "" : "---:|---:|---:|");
  for (const Shape& shape : kShapes) {
    const std::string path = dir + "/xov_bench_shape.txt";
    {
      std::ofstream f(path, std::ios::binary);
      shape.write(f, scale);
    }
    ShapeRow(shape.name, path, before);
    if (!keep) std::remove(path.c_str());
  }
  if (gen.empty()) return;
  for (uint64_t files : {uint64_t{1000000}, uint64_t{10000000}}) {
    const std::string path = dir + "/xov_bench_" + std::to_string(files) + ".txt";
    MakeIndex(gen, path, files);
    ShapeRow("generator, " + std::to_string(files) + " files", path, before);
    if (!keep) std::remove(path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return ChildLoad(argv[2], false);
  if (argc == 3 && std::strcmp(argv[1], "--child-in-order") == 0) return ChildLoad(argv[2], true);
  if (argc == 4 && std::strcmp(argv[1], "--guess") == 0)
    return ChildGuess(argv[2], std::atoi(argv[3]));
  std::string dir = "/tmp";
  bool keep = false;
  std::vector<uint64_t> depths;
  double shapes = 0;
  CommonArgs args;
  try {
    args = ParseArgs(argc, argv, [&](const std::string& opt, const char* next) {
      if (opt == "--keep") return (keep = true), 1;
      if (!next) return 0;
      if (opt == "--dir") return (dir = next), 2;
      if (opt == "--shapes") return (shapes = std::strtod(next, nullptr)), 2;
      if (opt != "--deep") return 0;
      std::stringstream list(next);
      for (std::string d; std::getline(list, d, ',');)
        depths.push_back(std::strtoull(d.c_str(), nullptr, 10));
      return 2;
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_load: %s\n", e.what());
    return 2;
  }
  const int runs = args.runs;
  const std::string& gen = args.gen;
  const std::string& before = args.before;
  std::vector<uint64_t>& sizes = args.sizes;
  if (sizes.empty() && depths.empty() && shapes == 0) sizes = {10000, 100000, 1000000, 10000000};
  try {
    if (!sizes.empty()) {
      std::printf("generator: %s; best of %d runs (median in brackets)\n",
                  gen.empty() ? "built-in" : gen.c_str(), runs);
      std::printf("%5s %9s %8s %8s %8s %16s %7s %6s %8s %8s %6s %16s %7s\n", "gen", "files",
                  "file MB", "floor ms", "cat ms", "load ms", "x floor", "x cat", "ns/entry",
                  "peak MB", "x file", "before ms", "x floor");
    }
    for (uint64_t files : sizes) {
      std::string path = dir + "/xov_bench_" + std::to_string(files) + ".txt";
      IndexFile ix = MakeIndex(gen, path, files);
      ReadFloorMs(path);  // brings the file into the page cache
      double fl = BestFloorMs(path, runs), ct = 1e300;
      for (int r = 0; r < runs; ++r) ct = std::min(ct, CatMs(path));
      // With an earlier build the two load in turn, so that other work on
      // the machine, and whatever favours the second of two, weighs on both.
      Loaded now, then;
      for (int r = 0; r < runs; ++r) {
        if (r % 2 == 1 && !before.empty()) LoadOnce(before, path, then);
        LoadOnce(Self(), path, now);
        if (r % 2 == 0 && !before.empty()) LoadOnce(before, path, then);
      }
      double mb = static_cast<double>(ix.bytes) / 1e6;
      double peak = static_cast<double>(now.peak_kb) * 1024 / 1e6;
      char load[40], old[40] = "-", old_x[16] = "-";
      std::snprintf(load, sizeof load, "%.1f (%.1f)", now.Best(), now.Median());
      if (!before.empty()) {
        std::snprintf(old, sizeof old, "%.1f (%.1f)", then.Best(), then.Median());
        std::snprintf(old_x, sizeof old_x, "%.2f", then.Best() / fl);
      }
      std::printf("%5s %9llu %8.1f %8.2f %8.2f %16s %7.2f %6.2f %8.1f %8.1f %6.2f %16s %7s\n",
                  ix.kind.c_str(), static_cast<unsigned long long>(files), mb, fl, ct, load,
                  now.Best() / fl, now.Best() / ct,
                  now.Best() * 1e6 / static_cast<double>(now.entries), peak, peak / mb, old, old_x);
      std::string guess;
      RunMs({Self(), "--guess", path, std::to_string(runs)}, &guess);
      std::printf("%5s %9s read as %s", "", "", guess.c_str());
      std::fflush(stdout);
      if (!keep) std::remove(path.c_str());
    }
    if (!depths.empty()) DeepTrees(dir, before, depths);
    if (shapes > 0) Shapes(dir, gen, before, shapes, keep);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_load: %s\n", e.what());
    return 1;
  }
  return 0;
}
