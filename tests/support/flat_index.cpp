// Writes the one-directory indexes: lines built in a buffer and written in
// large pieces; the varied one from a small fixed-seed generator.
#include "support/flat_index.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace xov::test_support {

namespace {

// The index file, filled a large piece at a time.
class IndexWriter {
 public:
  explicit IndexWriter(const std::string& path)
      : path_(path), f_(std::fopen(path.c_str(), "wb"), &std::fclose) {
    if (!f_) throw std::runtime_error("cannot create " + path);
  }
  // The line being built; Flush once it is whole.
  std::string& Text() { return buf_; }
  void Flush() {
    if (buf_.size() > (1u << 20)) Write();
  }
  // Writes the rest; the bytes written in all.
  uint64_t Finish() {
    Write();
    if (std::fflush(f_.get()) != 0) throw std::runtime_error("cannot write " + path_);
    return bytes_;
  }

 private:
  void Write() {
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_.get()) != buf_.size())
      throw std::runtime_error("cannot write " + path_);
    bytes_ += buf_.size();
    buf_.clear();
  }

  std::string path_;
  std::unique_ptr<FILE, int (*)(FILE*)> f_;
  std::string buf_;
  uint64_t bytes_ = 0;
};

// `digits` right-aligned in a field of `width`.
void AppendRight(std::string& out, const std::string& digits, size_t width) {
  if (digits.size() < width) out.append(width - digits.size(), ' ');
  out += digits;
}

// xorshift64*: fast, and the same sequence on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed ? seed : 1) {}
  uint64_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 2685821657736338717ULL;
  }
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

void AppendName(std::string& out, Rng& rng, char first) {
  out += first;
  const char* ext = kExts[rng.Below(std::size(kExts))];
  size_t ext_len = std::char_traits<char>::length(ext);
  size_t len = 8 + rng.Below(7);  // 8-14 with the extension
  for (size_t i = 1; i + ext_len < len; ++i) out += kRest[rng.Below(sizeof kRest - 1)];
  out += ext;
}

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

std::string NumberedName(int i, int files) {
  std::string name(1, static_cast<char>('a' + static_cast<int64_t>(i) * 26 / files));
  const std::string number = std::to_string(i);
  if (number.size() < 7) name.append(7 - number.size(), '0');
  return name + number + ".zip";
}

void WriteNumberedIndex(const std::string& path, int files) {
  IndexWriter out(path);
  std::string& text = out.Text();
  for (int i = 0; i < files; ++i) {
    const size_t start = text.size();
    text += NumberedName(i, files);
    if (text.size() - start < 12) text.append(start + 12 - text.size(), ' ');
    AppendRight(text, std::to_string(i % 99991), 11);  // the size ends at column 23
    text += "  File number " + std::to_string(i) + "\n";
    out.Flush();
  }
  out.Finish();
}

FlatIndex WriteFlatIndex(const std::string& path, uint64_t files) {
  IndexWriter writer(path);
  std::string& buf = writer.Text();
  FlatIndex out;
  out.files = files;
  out.near_end = files > 10 ? files - 10 : files - 1;
  Rng rng(0x5EED);
  std::string name;
  for (uint64_t i = 0; i < files; ++i) {
    bool special = i == out.near_end;
    name.clear();
    AppendName(name, rng, special ? 'z' : kFirst[rng.Below(sizeof kFirst - 1)]);
    name.resize(15, ' ');  // name in columns 1-14, a blank at 15
    buf += name;
    int digits = 1 + static_cast<int>(rng.Below(7));
    uint64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    AppendRight(buf, std::to_string(rng.Below(limit)), 8);
    buf += "  ";  // size ends at column 23, the description starts at 26
    AppendDesc(buf, rng, special);
    buf += "\r\n";
    writer.Flush();
  }
  buf += "\r\n";  // the empty line that ends the root block
  out.bytes = writer.Finish();
  return out;
}

}  // namespace xov::test_support
