// Writes the one-directory index: a small fixed-seed generator, lines built
// in a buffer and written in large pieces.
#include "flat_index.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace xov::bench {

namespace {

// xorshift64*: fast, and the same sequence on every machine.
class Rng {
 public:
  // A zero seed becomes 1, because shifts and xors would keep a zero state at zero and every draw
  // would be 0.
  explicit Rng(uint64_t seed) : s_(seed ? seed : 1) {}
  uint64_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 2685821657736338717ULL;
  }
  // Gives 0 to n - 1; n must not be 0.
  uint64_t Below(uint64_t n) { return Next() % n; }

 private:
  uint64_t s_;
};

constexpr const char* kWords[] = {
    "archive", "OS/2",    "driver", "sound",  "client", "server", "version", "fix",   "text",
    "small",   "game",    "editor", "source", "for",    "the",    "a",       "with",  "and",
    "utility", "library", "port",   "patch",  "docs",   "manual", "viewer",  "tools", "update",
    "demo",    "beta",    "shell",  "mail",   "news",   "disk",   "cache",   "fonts", "icons"};
constexpr const char* kExts[] = {".zip", ".exe", ".txt", ".lzh", ".arj", ".tar", ".c", ".gz"};
constexpr char kFirst[] = "abcdefghijklmnoprstuvwxy";  // no q, no z
constexpr char kRest[] = "abcdefghijklmnopqrstuvwxyz0123456789_";

// The length is drawn with the extension counted in: for a length of 8 and ".zip", the first
// letter, three random characters and the extension make 8.
void AppendName(std::string& out, Rng& rng, char first) {
  out += first;
  const char* ext = kExts[rng.Below(std::size(kExts))];
  size_t ext_len = std::char_traits<char>::length(ext);
  size_t len = 8 + rng.Below(7);  // 8-14 with the extension
  for (size_t i = 1; i + ext_len < len; ++i) out += kRest[rng.Below(sizeof kRest - 1)];
  out += ext;
}

// Appends to a buffer that already holds earlier lines, so lengths count from start. Whole words
// run past the wanted length and are then cut to it, perhaps inside a word; a blank left at the
// end becomes a dot.
void AppendDesc(std::string& out, Rng& rng, bool needle) {
  size_t want = 20 + rng.Below(35);  // 20-54
  size_t start = out.size();
  if (needle) out.append(kNeedle).append(" ");
  while (out.size() - start < want) {
    out += kWords[rng.Below(std::size(kWords))];
    out += ' ';
  }
  out.resize(start + want);
  if (out.back() == ' ') out.back() = '.';
}

}  // namespace

FlatIndex WriteFlatIndex(const std::string& path, uint64_t files) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) throw std::runtime_error("cannot create " + path);
  FlatIndex out;
  out.files = files;
  out.near_end = files > 10 ? files - 10 : files - 1;
  // The fixed seed makes the file repeat for the same count; adding or reordering draws changes
  // the lines that follow.
  Rng rng(0x5EED);
  std::string buf;
  std::string name;
  char size[32];
  for (uint64_t i = 0; i < files; ++i) {
    // This entry alone gets a name starting with z and the needle in its description; with
    // 1,000,000 files it is entry 999,990, counted from 0.
    bool special = i == out.near_end;
    name.clear();
    AppendName(name, rng, special ? 'z' : kFirst[rng.Below(sizeof kFirst - 1)]);
    name.resize(15, ' ');  // name in columns 1-14, a blank at 15
    buf += name;
    int digits = 1 + static_cast<int>(rng.Below(7));
    uint64_t limit = 1;
    // Three digits give a limit of 1000, so a size of 0 to 999; seven digits at most fit the field
    // of 8.
    for (int d = 0; d < digits; ++d) limit *= 10;
    std::snprintf(size, sizeof size, "%8llu  ", static_cast<unsigned long long>(rng.Below(limit)));
    buf += size;  // size ends at column 23, the description starts at 26
    AppendDesc(buf, rng, special);
    buf += "\r\n";
    if (buf.size() > (1u << 20)) {
      if (std::fwrite(buf.data(), 1, buf.size(), f.get()) != buf.size())
        throw std::runtime_error("cannot write " + path);
      out.bytes += buf.size();
      buf.clear();
    }
  }
  buf += "\r\n";  // the empty line that ends the root block
  // The flush brings out a late write error here, since the result of fclose in the deleter is
  // dropped.
  if (std::fwrite(buf.data(), 1, buf.size(), f.get()) != buf.size() || std::fflush(f.get()) != 0)
    throw std::runtime_error("cannot write " + path);
  out.bytes += buf.size();
  return out;
}

}  // namespace xov::bench
