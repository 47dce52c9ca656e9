// The parse on several threads against the parse in order: for indexes of
// many shapes, cut into parts at every place the threads may choose, the
// whole tree (its order, counts, parents, the whole-tree search's order)
// and the format error are the same.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "index/block_parse.h"
#include "index/parallel_parse.h"
#include "index/parser.h"
#include "support/packers.h"
#include "support/temp_dir.h"
#include "tree/find.h"

namespace xov::index {
namespace {

using tree::DirO;
using tree::RootO;

// Everything a tree shows: every entry with its kind, size and description,
// directory by directory in depth-first order, the counts and parents, and
// the order of the whole-tree search.
std::string Dump(const RootO& root) {
  std::ostringstream out;
  std::vector<const DirO*> todo{&root};
  while (!todo.empty()) {
    const DirO* d = todo.back();
    todo.pop_back();
    out << "[" << d->FName() << "] " << d->FileNr() << " " << d->DirNr() << " <" << d->Desc()
        << ">\n";
    uint32_t files = 0;
    for (auto f = d->FileF(); f; f = f->NextFile(), ++files) {
      out << " f " << f->Name() << " " << f->Size() << " <" << f->Desc() << ">"
          << (f->Mum() == d ? "" : " WRONG PARENT") << "\n";
    }
    if (files != d->FileNr()) out << " WRONG FILE COUNT\n";
    if (d->FileNr() > 0 && d->FileL() == nullptr) out << " NO LAST FILE\n";
    std::vector<const DirO*> subs;
    for (auto s = d->DirF(); s; s = s->NextDir()) {
      out << " d " << s->Name() << " <" << s->Desc() << ">"
          << (s->Mum() == d ? "" : " WRONG PARENT") << "\n";
      subs.push_back(s);
    }
    todo.insert(todo.end(), subs.rbegin(), subs.rend());
  }
  for (const char* s : {"", "a", "x"}) {
    out << "find " << s << ":";
    for (tree::ItemP i : tree::FindAll(root, s))
      out << " " << i->Mum()->FName() << "/" << i->Name();
    out << "\n";
  }
  return out.str();
}

struct Outcome {
  std::string tree;
  std::optional<FormatError> error;
};

Outcome Load(const std::string& path, const Threading& threading) {
  InputO in;
  EXPECT_TRUE(in.Open(path));
  RootO root;
  Outcome out;
  try {
    InitRoot(root, in, {}, threading);
  } catch (const FormatError& e) {
    out.error = e;
  }
  out.tree = Dump(root);
  return out;
}

Outcome Load(const std::string& path, unsigned threads) {
  return Load(path, Threading{0, threads});
}

void ExpectSame(const Outcome& got, const Outcome& want) {
  ASSERT_EQ(got.tree, want.tree);
  ASSERT_EQ(got.error.has_value(), want.error.has_value());
  if (want.error) {
    EXPECT_EQ(got.error->position, want.error->position);
    EXPECT_EQ(got.error->line, want.error->line);
  }
}

// Loads `bytes` in order and on 2 to `most` threads, which cut the file at
// different places each time, and compares; then the same text compressed,
// which the threads cut as it is unpacked, into parts of several sizes.
void ExpectSameEveryWay(const std::string& bytes, unsigned most = 16) {
  test_support::TempDir dir;
  const std::string path = dir.File("index");
  { std::ofstream(path, std::ios::binary) << bytes; }
  const Outcome want = Load(path, 1);
  for (unsigned threads = 2; threads <= most; ++threads) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ExpectSame(Load(path, threads), want);
  }
  for (test_support::Pack pack : {test_support::Pack::Zstd, test_support::Pack::Gzip}) {
    const std::string packed = dir.File("index.packed");
    { std::ofstream(packed, std::ios::binary) << test_support::Packed(pack, bytes); }
    for (size_t part : {size_t{1}, size_t{700}, size_t{64} << 10})
      for (unsigned threads : {2u, 3u}) {
        if (part == 1 && bytes.size() > 200000) continue;  // too many parts to be quick
        SCOPED_TRACE((pack == test_support::Pack::Zstd ? "zstd, " : "gzip, ") +
                     std::to_string(threads) + " threads, parts of " + std::to_string(part));
        ExpectSame(Load(packed, Threading{0, threads, part}), want);
      }
  }
}

std::string Entry(const std::string& name, int size, const std::string& desc) {
  std::string line = name + " ";
  std::string digits = std::to_string(size);
  if (line.size() < 23 - digits.size()) line.resize(23 - digits.size(), ' ');
  line += digits;
  return line + "  " + desc;
}

std::string DirEntry(const std::string& name, const std::string& desc) {
  std::string line = name + "/";
  line.resize(std::max<size_t>(line.size() + 1, 25), ' ');
  return line + desc;
}

// An index of `dirs` directories in pre-order below the root, each `depth`
// levels at most, with `files` files per block.
std::string Tree(int dirs, int depth, int files, const std::string& eol = "\n") {
  std::string out;
  std::vector<std::string> paths{""};
  std::mt19937 rng(7);
  for (size_t i = 0; i < paths.size() && static_cast<int>(paths.size()) < dirs + 1; ++i) {
    const std::string p = paths[i];
    if (!p.empty()) out += p + ":" + eol;
    for (int f = 0; f < files; ++f)
      out +=
          Entry("f" + std::to_string(f) + ".zip", f * 7, "a file " + std::to_string(rng() % 1000)) +
          eol;
    int level = static_cast<int>(std::count(p.begin(), p.end(), '/')) + !p.empty();
    if (level < depth)
      for (int s = 0; s < 3 && static_cast<int>(paths.size()) < dirs + 1; ++s) {
        std::string name = "d" + std::to_string(paths.size());
        out += DirEntry(name, "dir x " + name) + eol;
        paths.push_back(p.empty() ? name : p + "/" + name);
      }
    out += eol;
  }
  return out;
}

TEST(ParallelParse, ShapedIndexesGiveTheSameTree) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string deep;
  {
    std::string path;
    for (int i = 0; i < 60; ++i) {
      deep += DirEntry("level" + std::to_string(i), "down") + "\n" +
              Entry("file" + std::to_string(i), i, "at level") + "\n\n";
      path += (path.empty() ? "" : "/") + ("level" + std::to_string(i));
      deep += path + ":\n";
    }
    deep += Entry("bottom", 1, "the end") + "\n\n";
  }
  std::string wide = Tree(400, 1, 5);
  std::string missing;
  for (int i = 0; i < 50; ++i) {
    missing += "top" + std::to_string(i % 7) + "/sub" + std::to_string(i) + "/leaf:\n" +
               Entry("m" + std::to_string(i), i, "made below a missing dir") + "\n\n";
  }
  std::string twins = DirEntry("x", "first x") + "\n" + DirEntry("x", "second x") + "\n\n";
  for (int i = 0; i < 40; ++i)
    twins += "x:\n" + Entry("t" + std::to_string(i), i, "to the first x") + "\n" +
             DirEntry("x", "x in x") + "\n\n" + "x/x:\n" + Entry("u" + std::to_string(i), i, "") +
             "\n\n";
  std::string out_of_order = Tree(120, 4, 3);
  {
    // The same blocks, shuffled: children before their parents' blocks.
    std::vector<std::string> blocks;
    size_t at = out_of_order.find("\n\n") + 2;
    std::string root_block = out_of_order.substr(0, at);
    while (at < out_of_order.size()) {
      size_t end = out_of_order.find("\n\n", at) + 2;
      blocks.push_back(out_of_order.substr(at, end - at));
      at = end;
    }
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(3));
    out_of_order = root_block;
    for (const std::string& b : blocks) out_of_order += b;
  }
  std::string cr = Tree(100, 3, 4, "\r\n");
  // Lone carriage returns: in lines, making empty lines, joining lines.
  for (size_t i = 0; (i = cr.find("\r\n\r\n", i)) != std::string::npos; i += 7)
    if (i % 3 == 0) cr.replace(i, 4, "\r\n\r\r\n");
  for (size_t i = 0; (i = cr.find("a file", i)) != std::string::npos; i += 9)
    if (i % 5 == 0) cr.replace(i, 6, "a \rfile\r\r");
  std::string sizes_below = Tree(80, 3, 2);
  for (size_t i = 0; (i = sizes_below.find("\nf1.zip ", i)) != std::string::npos; i += 30)
    sizes_below.replace(i, 8, "\nf1_with_a_long_name_without_blank\n                    77");
  std::string late_error = Tree(200, 3, 4);
  late_error.insert(late_error.size() * 9 / 10, "\nbad.zip          12 4  broken size\n");
  std::string long_name_ends_block = Tree(150, 2, 3);
  long_name_ends_block.insert(long_name_ends_block.rfind("\n\n") - 50,
                              "\nthe_last_long_name_without_a_blank_at_all\n\n");
  std::string ends_early = Tree(100, 2, 3);
  ends_early.insert(ends_early.size() / 2, "\n\n\n\nnever:\n" + Entry("never", 1, "read") + "\n\n");
  std::string one_char_header = Tree(100, 2, 3);
  one_char_header.insert(
      one_char_header.find("\n\n", one_char_header.size() / 2) + 2,
      ":\n" + Entry("in_root", 3, "then the end") + "\n\nd1:\nnot.read    1  no\n\n");
  std::string long_line = Tree(60, 2, 3);
  long_line.insert(long_line.find("\n\n", long_line.size() / 3) + 1,
                   std::string(300000, 'L') + " 5\n\n" + std::string(200000, '\n'));
  // Blocks big enough to be cut inside, after entries that need no line
  // after them, beside entries whose size is on the next line.
  std::string one_block;
  for (int i = 0; i < 20000; ++i) {
    const std::string n = std::to_string(i);
    one_block += i % 7 == 3 ? "a_name_without_a_blank_" + n + "\r\n" + std::string(21, ' ') + "42\n"
                 : i % 11 == 5 ? DirEntry("dir" + n, "in one block") + "\n"
                 : i % 13 == 6 ? "short" + n + " 1\n" + std::string(22, ' ') + "7\n"
                               : Entry("f" + n, i, "one block " + n) + "\n";
  }
  std::string big_block = Tree(30, 2, 3);
  big_block.insert(big_block.find("\n\n", big_block.size() / 2) + 2,
                   "d1:\n" + one_block + "\n" + "d1:\n" + one_block.substr(0, 5000) + "\n");
  // The last block, under ":", big enough to be cut inside: the index ends
  // where the block does, in a later part than the one it starts in.
  std::string big_last_block = Tree(30, 2, 3) + ":\n";
  for (int i = 0; i < 20000; ++i)
    big_last_block += Entry("last" + std::to_string(i), i, "in the last block") + "\n";
  big_last_block += "\nd1:\n" + Entry("not.read", 1, "no") + "\nbad.zip   12 4  broken size\n\n";
  // Header lines with blanks, as long as an entry line: a cut may follow
  // them, and the block goes on in the header's directory.
  std::string long_headers;
  for (int i = 0; i < 300; ++i)
    long_headers += "a directory named with blanks " + std::to_string(i % 40) + ":\n" +
                    Entry("x" + std::to_string(i), i, "under a long header") + "\n\n";
  // Blocks of one entry each, more than the threads may keep waiting to be
  // linked: parts are held back, in the middle too.
  std::string small_blocks;
  for (int i = 0; i < 30000; ++i) small_blocks += DirEntry("d" + std::to_string(i), "") + "\n";
  small_blocks += "\n";
  for (int i = 0; i < 30000; ++i)
    small_blocks += "d" + std::to_string(i) + ":\n" + Entry("f", i, "x") + "\n\n";
  std::string eof_byte = Tree(60, 2, 3) + "\x1a";
  std::string no_final_end = Tree(60, 2, 3);
  no_final_end.resize(no_final_end.size() - 2);
  const Case cases[] = {
      {"deep", deep},
      {"wide", wide},
      {"missing directories", missing},
      {"equal directory names", twins},
      {"blocks out of pre-order", out_of_order},
      {"carriage returns", cr},
      {"sizes on the next line", sizes_below},
      {"error in a late block", late_error},
      {"long name ends a block", long_name_ends_block},
      {"two empty lines end the index", ends_early},
      {"one-character header", one_char_header},
      {"a line longer than a piece", long_line},
      {"end-of-file byte", eof_byte},
      {"no line feed at the end", no_final_end},
      {"empty root block", "\n" + Tree(60, 2, 3).substr(1)},
      {"one root block", one_block},
      {"one big block under a header, twice", big_block},
      {"the last block cut inside", big_last_block},
      {"long header lines", long_headers},
      {"many blocks of one entry", small_blocks},
      {"nothing but empty lines", std::string(1000, '\n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameEveryWay(c.bytes);
  }
}

// A load the progress hook stops (as a signal does, from the program's
// thread) while some parts are linked and a long one is still parsed: the
// stop reaches the caller, no thread outlives the load, and the tree can
// be emptied and loaded again to the whole tree.
TEST(ParallelParse, ALoadStoppedMidwayLeavesATreeThatLoadsAgain) {
  // Many directories to link (the hook is called between them), then a
  // line too long for a reader's buffer: it is read only once the linking
  // has come to its part, so the first report comes before it is read,
  // however fast the threads are.
  std::string bytes;
  for (int d = 0; d < 20000; ++d) bytes += DirEntry("d" + std::to_string(d), "") + "\n";
  bytes += "\n";
  for (int d = 0; d < 20000; ++d)
    bytes += "d" + std::to_string(d) + ":\n" + Entry("g.zip", d, "a file") + "\n\n";
  bytes += "d0:\n" + std::string(size_t{2} << 20, 'L') + "\n" + std::string(22, ' ') + "1\n\n";
  test_support::TempDir dir;
  const std::string path = dir.File("index");
  { std::ofstream(path, std::ios::binary) << bytes; }
  const Outcome want = Load(path, 1);

  struct Stop {};
  RootO root;
  InputO in;
  ASSERT_TRUE(in.Open(path));
  bool stopped_midway = false;
  EXPECT_THROW(InitRoot(
                   root, in,
                   [&](uint64_t read, uint64_t size) {
                     stopped_midway = read < size;
                     throw Stop{};
                   },
                   Threading{0, 4}),
               Stop);
  EXPECT_TRUE(stopped_midway);
  root.Done();
  InputO again;
  ASSERT_TRUE(again.Open(path));
  InitRoot(root, again, {}, Threading{0, 4});
  EXPECT_EQ(Dump(root), want.tree);
}

TEST(ParallelParse, RandomIndexesGiveTheSameTree) {
  // Lines drawn from the kinds that matter at a cut: empty lines in every
  // form, headers, entries with their size here or on the next line.
  for (unsigned seed = 0; seed < 40; ++seed) {
    std::mt19937 rng(seed);
    std::string bytes;
    const char* eols[] = {"\n", "\r\n", "\r\r\n", "\n\r"};
    for (int line = 0; line < 3000; ++line) {
      const char* eol = eols[rng() % 4];
      switch (rng() % 10) {
        case 0:
        case 1:
          bytes += eol;
          break;
        case 2:
          bytes += "d" + std::to_string(rng() % 5) +
                   (rng() % 2 ? "/d" + std::to_string(rng() % 5) : "") + ":" + eol;
          break;
        case 3:
          bytes += DirEntry("d" + std::to_string(rng() % 5), "dir") + eol;
          break;
        case 4:
          bytes += "noblank" + std::to_string(rng() % 100) + eol;
          if (rng() % 8 != 0) bytes += "            " + std::to_string(rng() % 100000) + eol;
          break;
        case 5:
          bytes += "\r";
          break;
        default:
          bytes +=
              Entry("a" + std::to_string(rng() % 1000), static_cast<int>(rng() % 9999), "x desc") +
              eol;
      }
    }
    SCOPED_TRACE(seed);
    ExpectSameEveryWay(bytes, 9);
  }
}

// A digest of everything Dump shows but the searches, made without taking
// memory in proportion to the tree: it runs where memory is short.
size_t Digest(const RootO& root) {
  size_t h = 0;
  const auto mix = [&h](size_t v) { h = (h ^ v) * 0x100000001B3ULL + 0x9E3779B9; };
  std::vector<const DirO*> todo{&root};
  while (!todo.empty()) {
    const DirO* d = todo.back();
    todo.pop_back();
    mix(d->FileNr());
    mix(d->DirNr());
    mix(std::hash<std::string_view>()(d->Desc()));
    for (auto f = d->FileF(); f; f = f->NextFile()) {
      mix(std::hash<std::string_view>()(f->Name()));
      mix(std::hash<std::string_view>()(f->Desc()));
      mix(static_cast<size_t>(f->Size()));
    }
    for (auto s = d->DirF(); s; s = s->NextDir()) {
      mix(std::hash<std::string_view>()(s->Name()));
      todo.push_back(s);
    }
  }
  return h;
}

size_t AddressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The outcome of loading `path` on `threads` threads in a child process
// whose address space is capped at what it has plus `room`: the tree's
// digest, the format error, or that memory ran out.
std::string LoadCapped(const std::string& path, unsigned threads, size_t room) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  const size_t has = AddressSpaceBytes();
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    rlimit lim{has + room, has + room};
    setrlimit(RLIMIT_AS, &lim);
    char text[128] = "out of memory";
    try {
      InputO in;
      static RootO root;
      if (!in.Open(path)) _exit(3);
      InitRoot(root, in, {}, Threading{0, threads});
      std::snprintf(text, sizeof text, "tree %zx", Digest(root));
    } catch (const FormatError& e) {
      std::snprintf(text, sizeof text, "error at %llu",
                    static_cast<unsigned long long>(e.position));
    } catch (const std::bad_alloc&) {
    }
    ssize_t n = write(out[1], text, std::strlen(text));
    _exit(n > 0 ? 0 : 4);
  }
  close(out[1]);
  std::string got;
  char buf[128];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : "child failed";
}

// Under a limit on the address space the threads' pool, stacks and heaps
// may not fit where the parse in order does: the load then falls back to
// that parse and gives its result, the tree or the format error, at every
// limit (so a higher limit never turns a result into running out).
TEST(ParallelParse, UnderAMemoryLimitTheLoadGivesWhatTheParseInOrderGives) {
  const std::string good = Tree(4000, 8, 50);
  std::string bad = good;
  bad.insert(bad.find('\n', bad.find('\n') + 1) + 1, "bad.zip          12 4  broken size\n");
  test_support::TempDir dir;
  const struct {
    const char* name;
    const std::string& bytes;
  } cases[] = {{"good", good}, {"error on line 3", bad}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    { std::ofstream(path, std::ios::binary) << c.bytes; }
    bool loaded_in_order = false;
    for (size_t room_mb : {4, 8, 12, 16, 24, 32, 48, 64, 96}) {
      SCOPED_TRACE(testing::Message() << room_mb << " MiB");
      const std::string in_order = LoadCapped(path, 1, room_mb << 20);
      EXPECT_EQ(LoadCapped(path, 8, room_mb << 20), in_order);
      loaded_in_order = loaded_in_order || in_order != "out of memory";
    }
    EXPECT_TRUE(loaded_in_order) << "the limits never left room for the parse in order";
  }
}

// A figure of /proc/self/status in bytes (VmRSS, VmHWM), or 0.
size_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field) + 1)) << 10;
  return 0;
}

// How much the resident memory of a child process rose at its peak while it
// loaded `path` on `threads` threads; 0 when the load failed.
size_t PeakGrowth(const std::string& path, unsigned threads) {
  int out[2];
  if (pipe(out) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    size_t growth = 0;
    try {
      const size_t before = StatusBytes("VmRSS:");
      InputO in;
      static RootO root;
      if (in.Open(path)) {
        InitRoot(root, in, {}, Threading{0, threads});
        growth = StatusBytes("VmHWM:") - before;
      }
    } catch (...) {
    }
    ssize_t n = write(out[1], &growth, sizeof growth);
    _exit(n == sizeof growth ? 0 : 4);
  }
  close(out[1]);
  size_t growth = 0;
  if (read(out[0], &growth, sizeof growth) != sizeof growth) growth = 0;
  close(out[0]);
  waitpid(pid, nullptr, 0);
  return growth;
}

// Shapes where the threads once took far more than the parse in order:
// records of empty blocks piling up while the linking caught up, the tree's
// tables sized by extrapolating the first part, long lines' buffers in every
// thread at once, and big names leaving the rest of a block unused. Each
// threaded peak stays within 1.1 x of the parse in order's, beyond what the
// threads take whatever the file (a huge page, a stack, a buffer each).
TEST(ParallelParse, ThreadsNeedLittleMoreMemoryThanTheParseInOrderForAnyShape) {
  constexpr unsigned kThreads = 4;
  constexpr size_t kThreadsOwn = kThreads * (size_t{4} << 20);
  std::string empty_blocks = DirEntry("a", "") + "\n\n";
  for (int i = 0; i < 1000000; ++i) empty_blocks += "a:\n\n";
  std::string equal_names;
  for (int i = 0; i < 1000000; ++i) equal_names += "x/\n";
  equal_names += "\n";
  for (int b = 0; b < 100; ++b) {
    equal_names += "x:\n";
    for (int i = 0; i < 500; ++i)
      equal_names += Entry("file" + std::to_string(i), i, std::string(150, 'w')) + "\n";
    equal_names += "\n";
  }
  std::string long_lines;
  for (int b = 0; b < 8; ++b) long_lines += DirEntry("d" + std::to_string(b), "") + "\n";
  long_lines += "\n";
  for (int b = 0; b < 8; ++b)
    long_lines += "d" + std::to_string(b) + ":\n" + std::string(size_t{8} << 20, 'L') + "\n" +
                  std::string(22, ' ') + "1\n\n";
  std::string big_names;
  for (int b = 0; b < 40; ++b) big_names += DirEntry("d" + std::to_string(b), "") + "\n";
  big_names += "\n";
  for (int b = 0; b < 40; ++b) {
    big_names += "d" + std::to_string(b) + ":\n";
    for (int i = 0; i < 10; ++i)
      big_names +=
          std::string(65537, static_cast<char>('a' + i)) + "\n" + std::string(22, ' ') + "1\n";
    big_names += "\n";
  }
  // A listing's headers each begin a block, repeated or not.
  std::string listed_headers = "/srv:\ntotal 1\ndrwxr-xr-x 2 o g 4096 Mar  3  2003 a\n\n";
  for (int i = 0; i < 1000000; ++i) listed_headers += "a:\n\n";
  const struct {
    const char* name;
    const std::string& bytes;
  } cases[] = {{"a million empty blocks", empty_blocks},
               {"a listing of a million empty directories", listed_headers},
               {"a million equal names, then long blocks", equal_names},
               {"eight lines of 8 MiB", long_lines},
               {"400 names of 65,537 bytes", big_names}};
  test_support::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("index");
    { std::ofstream(path, std::ios::binary) << c.bytes; }
    const size_t in_order = PeakGrowth(path, 1);
    const size_t threaded = PeakGrowth(path, kThreads);
    ASSERT_GT(in_order, 0u);
    ASSERT_GT(threaded, 0u);
    EXPECT_LE(threaded, in_order + in_order / 10 + kThreadsOwn)
        << "in order " << (in_order >> 20) << " MiB, threaded " << (threaded >> 20) << " MiB";
  }
}

// Where a part may start inside a block: after a line that, whatever role
// the parse gives it, must be followed by a fresh entry.
TEST(ParallelParse, APartMayStartAfterALineThatNeedsNoLineAfterIt) {
  const struct {
    std::string line;
    bool may_cut_after;
  } lines[] = {
      {Entry("readme.txt", 4120, "About this archive"), true},  // an entry, or a size line
      {"docs/", true},                                          // a directory, whatever follows
      {DirEntry("docs", "Manuals"), true},
      {"a/b/c:", false},                    // a header, or a file whose size comes next
      {"long_name_release_2.zip", false},   // its size is on the next line
      {"short 12", false},                  // too short to hold its size
      {std::string(22, ' ') + "1", true},   // 23 columns with a blank
      {std::string(21, ' ') + "1", false},  // a size line of 22: as an entry it needs one
      {"", false},                          // a header is due after it
      {"a dir with blanks and long enough:", true},
  };
  for (const auto& l : lines) EXPECT_EQ(MayCutAfter(l.line), l.may_cut_after) << l.line;
}

// One directory's block of many entries is cut inside, at entries, and each
// cut says that the block goes on; a file of blocks is still cut where
// headers are due as well.
TEST(ParallelParse, OneBigBlockIsCutAtItsEntries) {
  std::string bytes = "d/\n\nd:\n";
  for (int i = 0; i < 5000; ++i) bytes += Entry("f" + std::to_string(i), i, "entry") + "\n";
  test_support::TempDir dir;
  const std::string path = dir.File("index");
  { std::ofstream(path, std::ios::binary) << bytes; }
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::vector<Cut> cuts = Cuts(fd, bytes.size(), 8, MayCutAfter);
  ::close(fd);
  ASSERT_GT(cuts.size(), 3u);
  EXPECT_EQ(cuts.front().at, 0u);
  EXPECT_EQ(cuts.back().at, bytes.size());
  for (size_t i = 1; i + 1 < cuts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(cuts[i].goes_on);
    EXPECT_GT(cuts[i].at, cuts[i - 1].at);
    // Just past the line feed of a whole entry line.
    ASSERT_EQ(bytes[cuts[i].at - 1], '\n');
    const size_t line_start = bytes.rfind('\n', cuts[i].at - 2) + 1;
    EXPECT_EQ(bytes.compare(line_start, 1, "f"), 0);
  }
  ExpectSameEveryWay(bytes);
}

}  // namespace
}  // namespace xov::index
