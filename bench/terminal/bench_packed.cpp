// Compressed indexes and listings: the time from starting the program in an
// 80 x 25 pseudo-terminal to its first screen, beside the time the packer's
// own tool takes to unpack the same file to /dev/null (`gzip -dc` and its
// kin) or, for a plain file, the floor (the file read in 8 KiB pieces with
// its lines counted); and the peak memory of a load beside the unpacked
// text; last, a listing of one directory, plain. Medians of --runs (the
// floor the best of them), the reference and the program in turn; the
// packed files are made with the packers' tools at run time, and every
// file is written in large pieces and synced first, so that all of them
// lie alike in the page cache whatever wrote them. Each file's
// first start is not timed.
//
//   bench_packed [--runs N] [--gen GEN.py] [--gen-listing GEN.py] [--only FILE,...]
//                [--before OLD_XOV] [ENTRIES]
// --only measures just the rows of those files (00index.zst, ls-lR, ...);
// --before times an earlier build's first screen beside, in turn with this
// build's, on the same files.
//   bench_packed --child FILE     (one load; prints its peak RSS in KB)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "first_screen.h"
#include "harness/pty_session.h"
#include "index/input.h"
#include "index/parser.h"
#include "listing_generator.h"
#include "support/scratch_dir.h"

namespace xov::bench {
namespace {

using test_support::ScratchDir;

int ChildLoad(const char* path) {
  static tree::RootO root;
  index::InputO in;
  if (!in.Open(path)) return 3;
  index::InitRoot(root, in);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%ld\n", ru.ru_maxrss);
  return 0;
}

std::string Self() {
  char exe[4096];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  return len > 0 ? std::string(exe, static_cast<size_t>(len)) : "/proc/self/exe";
}

long PeakKb(const std::string& path) {
  std::string out;
  RunMs({Self(), "--child", path}, &out);
  return std::atol(out.c_str());
}

// Writes `text` to `path` in pieces of 1 MiB and syncs it. How a file was
// written sets how its cached pages lie (a writer of 4 or 8 KiB pieces, as
// the listing generators are, leaves pages that read a third slower than
// one of large pieces, as the index generator's), and so both the
// reference and the load: every file here is made to lie alike, so that
// its row compares the shape's text and not its writer.
void WriteSynced(const std::string& path, const std::string& text) {
  const std::string fresh = path + ".settled";
  FILE* f = std::fopen(fresh.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + fresh);
  std::setvbuf(f, nullptr, _IONBF, 0);
  constexpr size_t kPiece = size_t{1} << 20;
  for (size_t at = 0; at < text.size(); at += kPiece) {
    const size_t n = std::min(kPiece, text.size() - at);
    if (std::fwrite(text.data() + at, 1, n, f) != n)
      throw std::runtime_error("cannot write " + fresh);
  }
  // On the disc before the measures: a file written and not synced is
  // written out by the file system while the first loads run, and reads
  // of it then took up to 40 % longer.
  const bool synced = fdatasync(fileno(f)) == 0;
  if (std::fclose(f) != 0 || !synced || std::rename(fresh.c_str(), path.c_str()) != 0)
    throw std::runtime_error("cannot write " + path);
}

// Writes the file at `path` again, as WriteSynced does; gives its size.
uint64_t Settle(const std::string& path) {
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) throw std::runtime_error("cannot read " + path);
  }
  WriteSynced(path, text);
  return text.size();
}

struct Packer {
  const char* ext;
  std::vector<std::string> pack;    // writes the packed form of its last argument to stdout
  std::vector<std::string> unpack;  // the reference, the packed file appended
};

const Packer kPackers[] = {
    {"", {}, {}},
    {".gz", {"gzip", "-6", "-c"}, {"gzip", "-dc"}},
    {".zst", {"zstd", "-q", "-3", "-c"}, {"zstd", "-q", "-dc"}},
    {".xz", {"xz", "-T1", "-6", "-c"}, {"xz", "-dc"}},
    {".bz2", {"bzip2", "-9", "-c"}, {"bzip2", "-dc"}},
};

struct Rows {
  std::vector<std::string> only;  // empty: every row
  std::string before;             // an earlier build's xov, or empty
  bool Wants(const std::string& name) const {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
  }
  bool WantsAny(const std::string& plain) const {
    return std::any_of(std::begin(kPackers), std::end(kPackers),
                       [&](const Packer& p) { return Wants(plain + p.ext); });
  }
};

// The plain file `plain` in `dir` and, unless `plain_only`, its packed forms.
void Measure(const std::string& what, const std::string& dir, const std::string& plain,
             uint64_t bytes, int runs, const Rows& rows, bool plain_only = false) {
  const std::string xov = e2e::BuiltProgram("xov");
  for (const Packer& p : kPackers) {
    if (plain_only && !p.pack.empty()) continue;
    const std::string name = plain + p.ext;
    if (!rows.Wants(name)) continue;
    std::string ref_name = "floor";
    // One run of the reference: the floor for a plain file, else the
    // packer's own unpacking to /dev/null.
    std::function<double()> reference = [&] { return ReadFloorMs(dir + "/" + plain); };
    if (!p.pack.empty()) {
      std::string packed;
      std::vector<std::string> cmd = p.pack;
      cmd.push_back(dir + "/" + plain);
      RunMs(cmd, &packed);
      WriteSynced(dir + "/" + name, packed);
      std::vector<std::string> un = p.unpack;
      un.push_back(dir + "/" + name);
      ref_name = un[0] + " -dc";
      reference = [un] { return RunMs(un); };
    }
    // One run of each untimed: the first after other work (the generator,
    // the packer) took up to twice the next ones', which with a median of
    // 5 moved the figure by a third. Then the reference and the program
    // in turn, run by run, so that a machine that slows or speeds up
    // between them moves both alike.
    reference();
    FirstScreenMs(xov, dir, name);
    if (!rows.before.empty()) FirstScreenMs(rows.before, dir, name);
    std::vector<double> ref_ms, now_ms, then_ms;
    for (int r = 0; r < runs; ++r) {
      ref_ms.push_back(reference());
      now_ms.push_back(FirstScreenMs(xov, dir, name));
      if (!rows.before.empty()) then_ms.push_back(FirstScreenMs(rows.before, dir, name));
    }
    // The floor is the best read (the least the machine needs), the
    // packers' unpacking a median as the program's start is.
    const double ref =
        p.pack.empty() ? *std::min_element(ref_ms.begin(), ref_ms.end()) : Median(ref_ms);
    const double screen = Median(now_ms);
    const double peak = static_cast<double>(PeakKb(dir + "/" + name)) / 1024;
    const double text = static_cast<double>(bytes) / (1 << 20);
    std::printf("%-8s %-12s %8.1f %-10s %9.1f %10.1f %7.2f %8.1f %7.2f", what.c_str(), name.c_str(),
                text, ref_name.c_str(), ref, screen, screen / ref, peak, peak / text);
    if (!then_ms.empty()) std::printf(" %10.1f %7.2f", Median(then_ms), Median(then_ms) / ref);
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace xov::bench

int main(int argc, char** argv) {
  using namespace xov::bench;
  if (argc == 3 && std::string(argv[1]) == "--child") return ChildLoad(argv[2]);
  try {
    std::string gen_listing;
    Rows rows;
    CommonArgs args = ParseArgs(argc, argv, [&](const std::string& opt, const char* next) {
      if (opt == "--gen-listing" && next) {
        gen_listing = next;
        return 2;
      }
      if (opt == "--only" && next) {
        std::stringstream names(next);
        for (std::string name; std::getline(names, name, ',');) rows.only.push_back(name);
        return 2;
      }
      return 0;
    });
    rows.before = args.before;
    const uint64_t entries = args.sizes.empty() ? 1000000 : args.sizes.front();
    std::printf("%llu entries; index generator: %s; listing generator: %s; medians of %d\n",
                static_cast<unsigned long long>(entries),
                args.gen.empty() ? "built-in" : args.gen.c_str(),
                gen_listing.empty() ? "built-in" : gen_listing.c_str(), args.runs);
    std::printf("%-8s %-12s %8s %-10s %9s %10s %7s %8s %7s%s\n", "shape", "file", "text MB",
                "reference", "ref ms", "screen ms", "x ref", "peak MB", "x text",
                rows.before.empty() ? "" : "  before ms   x ref");
    ScratchDir dir("bench_packed");
    if (rows.WantsAny("00index")) {
      MakeIndex(args.gen, dir.File("00index"), entries);
      Measure("index", dir.Path(), "00index", Settle(dir.File("00index")), args.runs, rows);
    }
    if (rows.WantsAny("ls-lR")) {
      if (gen_listing.empty()) {
        WriteListing(dir.File("ls-lR"), entries);
      } else {
        RunMs({"python3", gen_listing, std::to_string(entries), dir.File("ls-lR"), "--seed", "1"});
        if (access(dir.File("ls-lR").c_str(), R_OK) != 0)
          throw std::runtime_error("the listing generator wrote nothing");
      }
      Measure("listing", dir.Path(), "ls-lR", Settle(dir.File("ls-lR")), args.runs, rows);
    }
    // One directory: the threads cut it inside the directory.
    if (rows.Wants("onedir")) {
      WriteOneDirListing(dir.File("onedir"), entries);
      Measure("one dir", dir.Path(), "onedir", Settle(dir.File("onedir")), args.runs, rows, true);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_packed: %s\n", e.what());
    return 1;
  }
  return 0;
}
