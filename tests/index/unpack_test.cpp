// Compressed input: every packing, read from a file and from a pipe, in
// one piece or several members, gives the tree of the plain text; cut or
// damaged data gives its one error; positions count the unpacked text; the
// signatures take no index for compressed data.
#include "index/unpack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "index/parser.h"
#include "support/packers.h"
#include "tree_rows.h"

namespace xov::index {
namespace {

using test_rows::LoadBytes;
using test_rows::Rows;
using test_support::Pack;
using test_support::Packed;

// An index of several blocks, long enough to span many unpacked pieces.
std::string ExampleIndex() {
  std::string text =
      "readme.txt         4120  About this archive\r\n"
      "docs/                    Manuals and guides\r\n"
      "long_name_release_2.zip\r\n"
      "                  98765\r\n"
      "\r\n"
      "docs:\r\n";
  for (int i = 0; i < 30000; ++i) {
    std::string name = "file" + std::to_string(i) + ".zip";
    const std::string size = std::to_string(1000 + i);
    name.resize(23 - size.size(), ' ');
    text += name + size + "  Entry number " + std::to_string(i) + "\r\n";
  }
  return text + "\r\n";
}

const std::string& Text() {
  static const std::string text = ExampleIndex();
  return text;
}

std::vector<test_rows::Row> PlainRows() {
  tree::RootO root;
  LoadBytes(root, Text());
  return Rows(root);
}

// `text` cut at these fractions, each part packed on its own, the packed
// parts one after another: what `gzip` appended to, `pigz` or `pbzip2` write.
std::string Members(Pack pack, const std::string& text, std::vector<double> cuts) {
  std::string out;
  size_t from = 0;
  cuts.push_back(1.0);
  for (double cut : cuts) {
    const auto to = static_cast<size_t>(cut * static_cast<double>(text.size()));
    out += Packed(pack, text.substr(from, to - from));
    from = to;
  }
  return out;
}

const Pack kPacks[] = {Pack::Gzip, Pack::Bzip2, Pack::Xz, Pack::Zstd};

const char* PackName(Pack p) {
  switch (p) {
    case Pack::Gzip:
      return "gzip";
    case Pack::Bzip2:
      return "bzip2";
    case Pack::Xz:
      return "xz";
    case Pack::Zstd:
      return "zstd";
  }
  return "";
}

TEST(Unpack, EveryFormGivesThePlainTree) {
  const std::vector<test_rows::Row> want = PlainRows();
  ASSERT_GT(want.size(), 30000u);
  struct Form {
    const char* name;
    std::function<std::string(Pack)> make;
  };
  const Form forms[] = {
      {"whole", [](Pack p) { return Packed(p, Text()); }},
      // Cut inside a line and inside a CR LF pair.
      {"three members",
       [](Pack p) {
         return Members(p, Text(), {0.3, 0.71});
       }},
      {"an empty member between",
       [](Pack p) {
         return Members(p, Text(), {0.5, 0.5});
       }},
      {"an empty member first", [](Pack p) { return Members(p, Text(), {0.0}); }},
      {"an empty member last", [](Pack p) { return Members(p, Text(), {1.0}); }},
  };
  for (Pack pack : kPacks)
    for (const Form& form : forms) {
      const std::string packed = form.make(pack);
      for (bool pipe : {false, true}) {
        SCOPED_TRACE(std::string(PackName(pack)) + ", " + form.name + (pipe ? ", pipe" : ""));
        tree::RootO root;
        LoadResult r = LoadBytes(root, packed, pipe, 4096);
        EXPECT_FALSE(r.listing);
        EXPECT_EQ(Rows(root), want);
      }
    }
}

// Every line and the position after it, as `in` reads the file `bytes`.
std::vector<std::pair<std::string, uint64_t>> LinesOf(const std::string& bytes, size_t piece) {
  test_support::TempFile file(bytes);
  InputO in(piece);
  EXPECT_TRUE(in.Open(file.Path()));
  std::vector<std::pair<std::string, uint64_t>> lines;
  while (!in.Ended()) {
    const std::string_view line = in.NextLine();
    lines.emplace_back(std::string(line), in.Position());
  }
  return lines;
}

// Filler lines after `text` up to byte `at`, then `tail` from there on.
void PutAt(std::string& text, size_t at, const std::string& tail) {
  while (text.size() + 64 < at) text += "filler " + std::to_string(text.size()) + "\r\n";
  text += std::string(at - text.size() - 2, 'f') + "\r\n" + tail;
}

// Line ends at the ends of the rings (of 256 KiB and of 1 MiB) time after
// time: a CR LF pair cut there, a line ending there, a lone carriage
// return as the last byte before the end.
std::string RingEdges() {
  constexpr size_t k = size_t{256} << 10;
  std::string text;
  PutAt(text, k - 1, "\r\nafter a pair cut\r\n");
  PutAt(text, 2 * k, "after a line end\r\n");
  PutAt(text, 3 * k - 1, "\rlone\r\n");
  PutAt(text, 4 * k - 1, "\r\nafter a pair cut\r\n");
  PutAt(text, 8 * k, "after a line end\r\n");
  return text;
}

// The unpacked text goes round a ring shorter than some lines: lines that
// wrap round its end (copied out as they are read, as are lines longer
// than the ring), carriage returns and the end-of-file byte read as in the
// plain file, with the same positions.
TEST(Unpack, LinesReadAsFromThePlainFile) {
  const std::string ring_long(3 << 20, 'r');  // three times the ring
  const std::string quarter(300 << 10, 'q');  // held in the ring, then copied
  std::string wrapping;                       // 469 KB
  for (int i = 0; i < 40000; ++i) wrapping += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      // Round the ring's end four times, at another place in a line each time.
      {"lines wrapping round", wrapping + wrapping + wrapping + "a" + wrapping + "bc" + wrapping},
      {"line ends at the ring's end", RingEdges()},
      {"a line longer than the ring", "a\r\n" + ring_long + "\r\nb\n" + ring_long},
      {"a lone carriage return inside a long line", quarter + "\r" + quarter + "\r\n" + wrapping},
      {"the end-of-file byte", wrapping + "\x1a"},
      {"a carriage return last", wrapping + "end\r"},
  };
  for (const Case& c : cases)
    for (size_t piece : {size_t{4096}, InputO::BufSize}) {
      const auto want = LinesOf(c.text, piece);
      for (Pack pack : kPacks) {
        SCOPED_TRACE(std::string(c.name) + ", " + PackName(pack) + ", " + std::to_string(piece));
        EXPECT_EQ(LinesOf(Packed(pack, c.text), piece), want);
      }
    }
}

TEST(Unpack, ZerosAfterTheLastGzipMemberArePadding) {
  tree::RootO root;
  LoadBytes(root, Packed(Pack::Gzip, Text()) + std::string(700, '\0'));
  EXPECT_EQ(Rows(root), PlainRows());
}

// The error a load of `bytes` ends in, or "" when it loads.
std::string UnpackErrorOf(const std::string& bytes, bool pipe, const Threading& threading = {}) {
  tree::RootO root;
  try {
    LoadBytes(root, bytes, pipe, InputO::BufSize, threading);
  } catch (const UnpackError& e) {
    return e.what();
  } catch (const FormatError& e) {
    return "format error at " + std::to_string(e.position);
  }
  return "";
}

TEST(Unpack, CutOrDamagedDataIsOneError) {
  const std::string ends = "the compressed data ends early";
  const std::string damaged = "the compressed data is damaged";
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> spoil;
    std::string error;
  };
  const Case cases[] = {
      {"cut in the middle", [](const std::string& p) { return p.substr(0, p.size() / 2); }, ends},
      {"cut just after the signature", [](const std::string& p) { return p.substr(0, 10); }, ends},
      {"last byte missing", [](const std::string& p) { return p.substr(0, p.size() - 1); }, ends},
      {"a second member cut", [](const std::string& p) { return p + p.substr(0, p.size() / 3); },
       ends},
      {"bytes changed in the middle",
       [](const std::string& p) {
         std::string s = p;
         for (size_t i = s.size() / 2; i < s.size() / 2 + 8; ++i) s[i] = static_cast<char>(~s[i]);
         return s;
       },
       damaged},
      {"other data after the end", [](const std::string& p) { return p + "readme.txt 12\n"; },
       damaged},
  };
  for (Pack pack : kPacks) {
    const std::string good = Packed(pack, Text());
    for (const Case& c : cases)
      for (bool pipe : {false, true}) {
        SCOPED_TRACE(std::string(PackName(pack)) + ", " + c.name + (pipe ? ", pipe" : ""));
        EXPECT_EQ(UnpackErrorOf(c.spoil(good), pipe), c.error);
      }
    // The same on threads that parse the text as it is unpacked.
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(PackName(pack)) + ", " + c.name + ", on threads");
      EXPECT_EQ(UnpackErrorOf(c.spoil(good), false, Threading{0, 3, 4096}), c.error);
    }
  }
}

// The parse in order stops at an index's end and never reads the damage
// after it; the threads, which read ahead, give the same tree.
TEST(Unpack, AnIndexThatEndsBeforeTheDamageLoadsOnThreadsToo) {
  std::string text = Text().substr(0, Text().size() - 2);  // the last block open
  while (text.size() < (size_t{900} << 10)) text += "more.zip              7  more\r\n";
  text += "\r\n:\r\nlast.txt              3  in the root\r\n\r\n";
  const std::string ended = text;
  for (int i = 0; text.size() < ended.size() + (size_t{200} << 10); ++i)
    text += "after" + std::to_string(i) + ".zip  " + std::to_string(i % 977) + "  never read\r\n";
  tree::RootO plain;
  LoadBytes(plain, ended);
  std::string packed = Packed(Pack::Zstd, text);
  packed.resize(packed.size() - 300);
  for (const Threading threading : {Threading{0, 1}, Threading{0, 3}, Threading{0, 3, 4096}}) {
    SCOPED_TRACE(std::to_string(threading.threads) + " threads, parts of " +
                 std::to_string(threading.stream_part));
    tree::RootO root;
    LoadBytes(root, packed, false, InputO::BufSize, threading);
    EXPECT_EQ(Rows(root), Rows(plain));
  }
}

// The encoding is guessed from the unpacked text, the whole of it: a size
// line padded by characters counts only when all of it is UTF-8.
TEST(Unpack, TheEncodingGuessReadsTheUnpackedText) {
  const std::string body = Text().substr(0, Text().size() - 2);  // the last block open
  const std::string cafe = "caf\xc3\xa9.txt";
  const std::string by_characters = cafe + std::string(14, ' ') + "5  Cr\xc3\xa8me\r\n";
  struct Case {
    const char* name;
    std::string text;
    console::Encoding guess;
    bool listing;
  } cases[] = {
      {"UTF-8 index, its last line padded by characters", body + by_characters + "\r\n",
       console::Encoding::Utf8, false},
      {"UTF-8, then a Latin-1 byte far into the text",
       "d\xc3\xa9.txt" + std::string(15, ' ') + "1  x\r\n" + body + "b.txt" + std::string(17, ' ') +
           "2  f\xfcr\r\n\r\n",
       console::Encoding::Cp437, false},
      {"UTF-8 listing",
       "total 1\n-rw-r--r--  1 ftp ftp 12 Jan 12  2019 " + cafe + "\n" +
           "-rw-r--r--  1 ftp ftp 12 Jan 12  2019 plain.txt\n",
       console::Encoding::Utf8, true},
  };
  for (const Case& c : cases) {
    tree::RootO plain;
    const test_rows::Loaded want = LoadBytes(plain, c.text);
    ASSERT_EQ(want.guess, c.guess) << c.name;
    ASSERT_EQ(want.listing, c.listing) << c.name;
    for (Pack pack : kPacks)
      for (bool pipe : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", " + PackName(pack) + (pipe ? ", pipe" : ""));
        tree::RootO root;
        const test_rows::Loaded got = LoadBytes(root, Packed(pack, c.text), pipe, 4096);
        EXPECT_EQ(got.guess, c.guess);
        EXPECT_EQ(got.listing, c.listing);
        EXPECT_EQ(Rows(root), Rows(plain));
      }
  }
}

TEST(Unpack, AFormatErrorCountsTheUnpackedText) {
  const std::string text = "a.txt                12  A\r\nb.txt                1x  B\r\n\r\n";
  for (Pack pack : kPacks) {
    SCOPED_TRACE(PackName(pack));
    tree::RootO root;
    try {
      LoadBytes(root, Packed(pack, text));
      ADD_FAILURE() << "no format error";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.position, 56u);
      EXPECT_EQ(FormatErrorText(e),
                "File format error at position 56 of the unpacked text:\r\n"
                "b.txt                1x  B\r\n");
    }
  }
}

// All the text `packed` unpacks to, read straight from the unpacker with
// `limit`.
std::string UnpackAll(const std::string& packed, uint64_t limit) {
  test_support::TempFile file(packed);
  const int fd = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  Unpacker unpack(PackingOf(packed), fd, "", limit);
  std::string text;
  bool ended = false;
  for (size_t at = 0; !ended;) {
    const size_t to = unpack.Next(at, at, SIZE_MAX, ended);
    text.append(unpack.At(at), to - at);
    at = to;
  }
  EXPECT_EQ(unpack.PackedRead(), packed.size());
  return text;
}

TEST(Unpack, TextBeyondTheLimitIsOutOfMemory) {
  for (Pack pack : kPacks) {
    SCOPED_TRACE(PackName(pack));
    const std::string packed = Packed(pack, Text());
    EXPECT_EQ(UnpackAll(packed, Text().size()), Text());
    EXPECT_THROW(UnpackAll(packed, Text().size() - 1), std::bad_alloc);
  }
}

// Loads the compressed file `packed` into `root` with `threading`, in
// pieces of `piece` bytes; every figure the progress hook is told, each
// checked to be of the compressed file's size and to rise to all of it.
std::vector<uint64_t> ProgressOf(tree::RootO& root, const std::string& packed,
                                 const Threading& threading, size_t piece = InputO::BufSize) {
  test_support::TempFile file(packed);
  InputO in(piece);
  EXPECT_TRUE(in.Open(file.Path()));
  std::vector<uint64_t> done;
  InitRoot(
      root, in,
      [&](uint64_t read, uint64_t size) {
        EXPECT_EQ(size, packed.size());
        EXPECT_LE(read, packed.size());
        if (!done.empty()) {
          EXPECT_GE(read, done.back());
        }
        done.push_back(read);
      },
      threading);
  EXPECT_FALSE(done.empty());
  if (!done.empty()) {
    EXPECT_EQ(done.back(), packed.size());
  }
  return done;
}

// The start-up figure follows the compressed bytes: of the file's size for
// a regular file, rising to all of it, in order and on threads alike.
TEST(Unpack, ProgressCountsTheCompressedBytes) {
  for (Pack pack : kPacks)
    for (const Threading threading : {Threading{}, Threading{0, 3, 4096}}) {
      SCOPED_TRACE(std::string(PackName(pack)) + (threading.threads ? ", on threads" : ""));
      tree::RootO root;
      const std::vector<uint64_t> done = ProgressOf(root, Packed(pack, Text()), threading, 4096);
      EXPECT_EQ(Rows(root), PlainRows());
      // Many calls while the text, several times larger, is read (the
      // threads' come every 20 ms and between blocks: one at least).
      if (!threading.threads) {
        EXPECT_GT(done.size(), 10u);
      }
    }
}

// A load the threads give up, which reads the file again from its start,
// still shows its progress rising: many blocks to link (each thousand of
// them reports), then an index whose end lies in a later part.
TEST(Unpack, ProgressNeverFallsWhenTheFileIsReadAgain) {
  // Names that compress little, so that the file is read in many pieces.
  std::mt19937 rng(5);
  const auto name = [&](const char* ext) {
    std::string n;
    for (int i = 0; i < 12; ++i) n += static_cast<char>('a' + rng() % 26);
    return n + ext;
  };
  std::string text;
  for (int d = 0; d < 5000; ++d) {
    std::string dir = "d" + std::to_string(d) + "/";
    dir.resize(25, ' ');
    text += dir + "a directory\r\n";
  }
  text += "\r\n";
  for (int d = 0; d < 5000; ++d) {
    std::string file = name(".zip");
    file.resize(22, ' ');
    text += "d" + std::to_string(d) + ":\r\n" + file + "1  a file\r\n\r\n";
  }
  text += ":\r\n";
  for (int i = 0; i < 20000; ++i) {
    std::string last = name(".zip");
    last.resize(22, ' ');
    text += last + "2  in the root\r\n";
  }
  text += "\r\nd1:\r\nnot.read              1  no\r\n\r\n";
  tree::RootO plain;
  LoadBytes(plain, text);
  tree::RootO root;
  ProgressOf(root, Packed(Pack::Zstd, text), Threading{0, 3});
  EXPECT_EQ(Rows(root), Rows(plain));
}

TEST(Unpack, SignaturesAreTheFirstBytesOnly) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view first;
    Packing packing;
  };
  const Case cases[] = {
      {"\x1f\x8b\x08\x00"sv, Packing::Gzip},
      {"\xfd"
       "7zXZ\0\0"sv,
       Packing::Xz},
      {"\x28\xb5\x2f\xfd\x04"sv, Packing::Zstd},
      {"BZh91AY&SY"sv, Packing::Bzip2},
      {"BZh9\x17\x72\x45\x38\x50\x90"sv, Packing::Bzip2},
      // An index whose first name begins like a signature stays an index.
      {"BZh9.zip         12  A"sv, Packing::None},
      {"\x1f\x8b"sv, Packing::None},
      {"\xfd"
       "7zX"sv,
       Packing::None},
      {"readme.txt"sv, Packing::None},
      {""sv, Packing::None},
  };
  for (const Case& c : cases) EXPECT_EQ(PackingOf(c.first), c.packing) << c.first;
  // Every packer's own output is told right.
  for (Pack pack : kPacks) EXPECT_NE(PackingOf(Packed(pack, "x")), Packing::None) << PackName(pack);
}

}  // namespace
}  // namespace xov::index
