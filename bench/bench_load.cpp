// Load benchmark: generates indexes of 10^4 to 10^7 file entries, then for
// each one measures, beside a reference read of the same file in the same
// run, the load into the tree, the peak resident memory and the time to
// free the tree. Each load runs in a fresh child process, so that neither
// the generator nor the reference adds to the memory measured.
//
//   bench_load [--dir DIR] [--runs N] [--keep] [ENTRIES...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "index/input.h"
#include "index/parser.h"
#include "index_generator.h"
#include "tree/item.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The reference: the file in 8192-byte pieces, its lines counted with memchr.
double ReferenceMs(const std::string& path, uint64_t& lines) {
  auto t0 = Clock::now();
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  char buf[8192];
  lines = 0;
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    const char* p = buf;
    const char* end = buf + n;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p)))) {
      ++lines;
      ++p;
    }
  }
  ::close(fd);
  return Ms(Clock::now() - t0);
}

struct LoadResult {
  double load_ms = 0;
  double free_ms = 0;
  long max_rss_kb = 0;
  uint64_t entries = 0;
};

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

// Runs in the child: load, peak memory, free; the figures go to stdout.
int ChildLoad(const char* path) {
  static xov::tree::RootO root;
  xov::index::InputO in;
  auto t0 = Clock::now();
  if (!in.Open(path)) return 3;
  xov::index::InitRoot(root, in);
  auto t1 = Clock::now();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  uint64_t entries = CountEntries(root);
  auto t2 = Clock::now();
  root.Done();
  auto t3 = Clock::now();
  std::printf("%.3f %.3f %ld %llu\n", Ms(t1 - t0), Ms(t3 - t2), ru.ru_maxrss,
              static_cast<unsigned long long>(entries));
  return 0;
}

LoadResult LoadInChild(const std::string& self, const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execl(self.c_str(), self.c_str(), "--child", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char out[256] = {};
  ssize_t got = 0, n;
  while (got < static_cast<ssize_t>(sizeof out) - 1 &&
         (n = read(fds[0], out + got, sizeof out - 1 - got)) > 0)
    got += n;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  LoadResult r;
  unsigned long long entries = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(out, "%lf %lf %ld %llu", &r.load_ms, &r.free_ms, &r.max_rss_kb, &entries) != 4)
    throw std::runtime_error("the load failed in the child");
  r.entries = entries;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return ChildLoad(argv[2]);
  std::string dir = "/tmp";
  int runs = 5;
  bool keep = false;
  std::vector<uint64_t> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep") {
      keep = true;
    } else {
      sizes.push_back(std::strtoull(a.c_str(), nullptr, 10));
    }
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000, 10000000};
  std::string self = "/proc/self/exe";
  char exe[4096];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (len > 0) self.assign(exe, static_cast<size_t>(len));

  std::printf("%10s %9s %9s %9s %6s %8s %8s %9s %6s %8s\n", "files", "file MB", "ref ms", "load ms",
              "x ref", "MB/s", "ns/entry", "peak MB", "x file", "free ms");
  try {
    for (uint64_t files : sizes) {
      std::string path = dir + "/xov_bench_" + std::to_string(files) + ".txt";
      auto g = xov::bench::WriteIndex(path, files);
      uint64_t lines = 0;
      double ref = 1e300;
      ReferenceMs(path, lines);  // brings the file into the page cache
      for (int r = 0; r < runs; ++r) ref = std::min(ref, ReferenceMs(path, lines));
      LoadResult best;
      best.load_ms = best.free_ms = 1e300;
      for (int r = 0; r < runs; ++r) {
        LoadResult one = LoadInChild(self, path);
        if (one.entries != g.files + g.dirs) throw std::runtime_error("the tree lost entries");
        best.load_ms = std::min(best.load_ms, one.load_ms);
        best.free_ms = std::min(best.free_ms, one.free_ms);
        best.max_rss_kb = std::max(best.max_rss_kb, one.max_rss_kb);
      }
      double mb = static_cast<double>(g.bytes) / 1e6;
      double peak_mb = static_cast<double>(best.max_rss_kb) * 1024 / 1e6;
      std::printf("%10llu %9.1f %9.2f %9.2f %6.2f %8.0f %8.1f %9.1f %6.2f %8.2f\n",
                  static_cast<unsigned long long>(files), mb, ref, best.load_ms, best.load_ms / ref,
                  mb / (best.load_ms / 1000),
                  best.load_ms * 1e6 / static_cast<double>(files + g.dirs), peak_mb, peak_mb / mb,
                  best.free_ms);
      std::fflush(stdout);
      if (!keep) std::remove(path.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_load: %s\n", e.what());
    return 1;
  }
  return 0;
}
