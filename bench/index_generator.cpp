// Index generation: the directory tree first (parents picked at random among
// earlier directories, depth capped), then the root block and one block per
// directory in depth-first order, the way archive sites list their trees.
#include "index_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace xov::bench {

namespace {
constexpr int kMaxDepth = 5;
constexpr uint64_t kFilesPerDir = 40;

// splitmix64: small, fast and the same on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  uint64_t In(uint64_t lo, uint64_t hi) { return lo + Next() % (hi - lo + 1); }

 private:
  uint64_t s_;
};

constexpr std::array<std::string_view, 40> kWords = {
    "archive", "utility", "for",     "the",      "OS/2",    "DOS",    "version", "with",
    "source",  "docs",    "small",   "fast",     "text",    "editor", "viewer",  "game",
    "library", "C",       "and",     "file",     "manager", "disk",   "tools",   "network",
    "client",  "server",  "update",  "fix",      "driver",  "sound",  "video",   "demo",
    "REXX",    "script",  "install", "packages", "a",       "new",    "release", "of"};
constexpr std::array<std::string_view, 8> kExts = {".zip", ".txt", ".exe", ".arj",
                                                   ".lzh", ".doc", ".c",   ".tar"};

class Writer {
 public:
  explicit Writer(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {
    if (!f_) throw std::runtime_error("cannot create " + path);
    buf_.reserve(kChunk + 4096);
  }
  ~Writer() {
    if (f_) std::fclose(f_);
  }
  std::string& Buf() { return buf_; }
  void Line() {
    buf_ += "\r\n";
    if (buf_.size() >= kChunk) Flush();
  }
  uint64_t Finish() {
    Flush();
    if (std::fclose(f_) != 0) throw std::runtime_error("write error");
    f_ = nullptr;
    return written_;
  }

 private:
  static constexpr size_t kChunk = 1 << 20;
  void Flush() {
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size())
      throw std::runtime_error("write error");
    written_ += buf_.size();
    buf_.clear();
  }
  std::FILE* f_;
  std::string buf_;
  uint64_t written_ = 0;
};

void Letters(Rng& rng, std::string& out, size_t n) {
  static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789_-";
  for (size_t i = 0; i < n; ++i) out += kChars[rng.Next() % (i == 0 ? 26 : kChars.size())];
}

void Desc(Rng& rng, std::string& out) {
  size_t want = rng.In(20, 54);
  size_t start = out.size();
  while (out.size() - start < want) {
    if (out.size() > start) out += ' ';
    out += kWords[rng.Next() % kWords.size()];
  }
  out.resize(start + want);
  if (out.back() == ' ') out.back() = '.';
}

void Pad(std::string& out, size_t line_start, size_t column) {
  size_t at = out.size() - line_start;
  out.append(column > at ? column - at : 1, ' ');
}

struct Tree {
  std::vector<uint32_t> parent;
  std::vector<uint32_t> first_child;  // children of d: child[first_child[d] .. first_child[d+1])
  std::vector<uint32_t> child;
  std::vector<uint32_t> files;
  std::vector<std::string> name;
};

Tree MakeTree(Rng& rng, uint64_t file_count) {
  uint64_t dirs = file_count / kFilesPerDir;
  Tree t;
  size_t n = dirs + 1;  // directory 0 is the root
  t.parent.assign(n, 0);
  std::vector<uint8_t> depth(n, 0);
  // Each new directory goes below a directory picked at random among those
  // that may still have subdirectories.
  std::vector<uint32_t> open{0};
  for (size_t d = 1; d < n; ++d) {
    uint32_t p = open[rng.Next() % open.size()];
    t.parent[d] = p;
    depth[d] = static_cast<uint8_t>(depth[p] + 1);
    if (depth[d] < kMaxDepth) open.push_back(static_cast<uint32_t>(d));
  }
  t.first_child.assign(n + 1, 0);
  for (size_t d = 1; d < n; ++d) ++t.first_child[t.parent[d] + 1];
  for (size_t d = 0; d < n; ++d) t.first_child[d + 1] += t.first_child[d];
  t.child.resize(dirs);
  std::vector<uint32_t> fill(t.first_child.begin(), t.first_child.end() - 1);
  for (size_t d = 1; d < n; ++d) t.child[fill[t.parent[d]]++] = static_cast<uint32_t>(d);
  t.files.assign(n, 0);
  for (uint64_t f = 0; f < file_count; ++f) ++t.files[rng.Next() % n];
  // Directory names end in the directory's number, so siblings never clash.
  t.name.resize(n);
  for (size_t d = 1; d < n; ++d) {
    std::string id;
    for (size_t v = d; v; v /= 36) id += "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
    size_t len = rng.In(6, 20);
    Letters(rng, t.name[d], len > id.size() + 1 ? len - id.size() - 1 : 1);
    t.name[d] += '_';
    t.name[d] += id;
  }
  return t;
}

void WriteFile(Rng& rng, Writer& w) {
  std::string& b = w.Buf();
  size_t start = b.size();
  size_t ext = rng.Next() % kExts.size();
  size_t len = rng.In(6, 20);
  Letters(rng, b, len - kExts[ext].size());
  b += kExts[ext];
  size_t digits = rng.In(3, 7);
  uint64_t lo = 1;
  for (size_t i = 1; i < digits; ++i) lo *= 10;
  std::string size = std::to_string(rng.In(lo, lo * 10 - 1));
  if (len + 1 + digits > 23) {
    // The name fills the columns the size needs: a size line of its own.
    w.Line();
    start = b.size();
    b.append(23 - digits, ' ');
    b += size;
  } else {
    Pad(b, start, 23 - digits);
    b += size;
    b += "  ";
    Desc(rng, b);
  }
  w.Line();
}

void WriteDirEntry(Rng& rng, Writer& w, const std::string& name) {
  std::string& b = w.Buf();
  size_t start = b.size();
  b += name;
  b += '/';
  Pad(b, start, 25);
  Desc(rng, b);
  w.Line();
}

// One block: the directory's files and subdirectories, mixed as a sorted
// listing would mix them.
void WriteBlock(Rng& rng, Writer& w, const Tree& t, size_t d) {
  uint64_t files = t.files[d];
  size_t next_child = t.first_child[d];
  size_t end_child = t.first_child[d + 1];
  while (files > 0 || next_child < end_child) {
    uint64_t left = files + (end_child - next_child);
    if (rng.Next() % left < files) {
      WriteFile(rng, w);
      --files;
    } else {
      WriteDirEntry(rng, w, t.name[t.child[next_child++]]);
    }
  }
  w.Line();
}
}  // namespace

GeneratedIndex WriteIndex(const std::string& path, uint64_t files, uint64_t seed) {
  Rng rng(seed);
  Tree t = MakeTree(rng, files);
  Writer w(path);
  WriteBlock(rng, w, t, 0);
  // Depth-first, each directory's block after its parent's, with its path.
  std::vector<uint32_t> stack(t.child.begin(), t.child.begin() + t.first_child[1]);
  std::reverse(stack.begin(), stack.end());
  std::vector<uint32_t> path_of;  // the directories on the current path
  std::string header;
  while (!stack.empty()) {
    uint32_t d = stack.back();
    stack.pop_back();
    path_of.clear();
    for (uint32_t a = d; a != 0; a = t.parent[a]) path_of.push_back(a);
    header.clear();
    for (auto it = path_of.rbegin(); it != path_of.rend(); ++it) {
      if (!header.empty()) header += '/';
      header += t.name[*it];
    }
    w.Buf() += header;
    w.Buf() += ':';
    w.Line();
    WriteBlock(rng, w, t, d);
    for (size_t c = t.first_child[d + 1]; c > t.first_child[d]; --c)
      stack.push_back(t.child[c - 1]);
  }
  w.Line();  // the second empty line: the end of the index
  GeneratedIndex g;
  g.files = files;
  g.dirs = t.child.size();
  g.bytes = w.Finish();
  return g;
}

}  // namespace xov::bench
