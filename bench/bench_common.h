// What the benchmarks share: the references measured in the same run (the
// file read in 8 KiB pieces with its lines counted, and `cat`), the indexes
// they run on (the realistic generator named by --gen or XOV_GEN_INDEX, or
// the built-in one), and running a program to read one line of figures.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "index_generator.h"
#include "stats.h"

namespace xov::bench {

using BenchClock = std::chrono::steady_clock;

inline double MsSince(BenchClock::time_point t0) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
}

// The floor: the file read in `piece`-byte pieces, its lines counted with
// memchr. Gives the time in ms.
inline double ReadFloorMs(const std::string& path, size_t piece = 8192) {
  auto t0 = BenchClock::now();
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::vector<char> buf(piece);
  volatile uint64_t lines = 0;
  ssize_t n;
  while ((n = ::read(fd, buf.data(), buf.size())) > 0) {
    const char* p = buf.data();
    const char* end = p + n;
    uint64_t here = 0;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
      ++here;
      ++p;
    }
    lines = lines + here;
  }
  ::close(fd);
  return MsSince(t0);
}

// Runs `argv` with its output in `out` (or /dev/null), waits, and gives the
// wall time in ms; throws when it fails.
inline double RunMs(const std::vector<std::string>& argv, std::string* out = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  auto t0 = BenchClock::now();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (out) {
      dup2(fds[1], 1);
    } else {
      int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
    }
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  char chunk[4096];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
    if (out) out->append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double ms = MsSince(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("failed: " + argv[0] + (argv.size() > 1 ? " " + argv[1] : ""));
  return ms;
}

// `cat FILE > /dev/null`, in ms.
inline double CatMs(const std::string& path) {
  return RunMs({"cat", path});
}

// The best of `runs` floor reads of `path`.
inline double BestFloorMs(const std::string& path, int runs) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) best = std::min(best, ReadFloorMs(path));
  return best;
}

// The options every benchmark takes: --runs N, --gen GEN.py (else the
// XOV_GEN_INDEX environment variable, else the built-in generator),
// --before PATH (an earlier build to measure beside), and entry counts.
struct CommonArgs {
  int runs = 5;
  std::string gen;
  std::string before;
  std::vector<uint64_t> sizes;
};

// Reads the common options; `other(option, next)` takes a benchmark's own
// and gives how many arguments it used (0: not its own).
template <class Other>
CommonArgs ParseArgs(int argc, char** argv, Other&& other) {
  CommonArgs a;
  if (const char* env = std::getenv("XOV_GEN_INDEX")) a.gen = env;
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (opt == "--runs" && next) {
      a.runs = std::max(1, std::atoi(argv[++i]));
    } else if (opt == "--gen" && next) {
      a.gen = argv[++i];
    } else if (opt == "--before" && next) {
      a.before = argv[++i];
    } else if (int used = other(opt, next)) {
      i += used - 1;
    } else if (!opt.empty() && opt[0] >= '0' && opt[0] <= '9') {
      a.sizes.push_back(std::strtoull(opt.c_str(), nullptr, 10));
    } else {
      throw std::runtime_error("unknown option " + opt);
    }
  }
  return a;
}

// `n` times `scale`, at least one: the size of a scaled index shape.
inline uint64_t Scaled(double n, double scale) {
  return std::max<uint64_t>(1, static_cast<uint64_t>(n * scale));
}

// 2 M directories of one file each (`scale` times that): an index whose
// load spends most of its time linking.
inline void WriteOneFileDirs(std::ostream& f, double scale) {
  const uint64_t n = Scaled(2e6, scale);
  for (uint64_t i = 0; i < n; ++i) f << 'd' << i << "/\n";
  f << "\n";
  for (uint64_t i = 0; i < n; ++i) f << 'd' << i << ":\nf.txt                 1  x\n\n";
}

struct IndexFile {
  std::string path;
  std::string kind;  // "real" (the realistic generator), "own" or "given"
  uint64_t bytes = 0;
};

// The size of the file at `path` in bytes (symbolic links followed).
inline uint64_t FileBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  const off_t end = lseek(fd, 0, SEEK_END);
  ::close(fd);
  return static_cast<uint64_t>(end);
}

// Writes an index of `files` file entries to `path` with the realistic
// generator when there is one, else with the built-in one.
inline IndexFile MakeIndex(const std::string& gen, const std::string& path, uint64_t files,
                           uint64_t seed = 1) {
  IndexFile f{path, gen.empty() ? "own" : "real", 0};
  if (gen.empty()) {
    f.bytes = WriteIndex(path, files, seed).bytes;
  } else {
    RunMs({"python3", gen, std::to_string(files), path, "--seed", std::to_string(seed)});
    if (::access(path.c_str(), R_OK) != 0)
      throw std::runtime_error("the generator wrote no " + path);
    f.bytes = FileBytes(path);
  }
  return f;
}

// A given index (--index FILE) put at `path` as a link, so that the
// program finds it under the name it is started with.
inline IndexFile LinkIndex(const std::string& given, const std::string& path) {
  if (::symlink(given.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot link " + given);
  return IndexFile{path, "given", FileBytes(path)};
}

}  // namespace xov::bench
