// The line reader: line ends, carriage returns anywhere, lines across buffer
// fills, the sizes of the fills, the end of the file and the position.
#include "index/input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace xov::index {
namespace {

using test_support::TempFile;

struct Read {
  std::vector<std::string> lines;
  std::vector<uint64_t> positions;  // after each line
  std::vector<uint64_t> fills;      // bytes read so far, after each fill
};

// Opens `bytes` and reads `count` lines.
Read ReadLines(const std::string& bytes, size_t count) {
  TempFile file(bytes);
  InputO in(8192);
  Read r;
  in.OnFill([&](uint64_t done, uint64_t size) {
    EXPECT_EQ(size, bytes.size());
    r.fills.push_back(done);
  });
  EXPECT_TRUE(in.Open(file.Path()));
  EXPECT_EQ(in.FSize(), bytes.size());
  std::string line = "stale";
  for (size_t i = 0; i < count; ++i) {
    in.GetLine(line);
    r.lines.push_back(line);
    r.positions.push_back(in.Position());
  }
  in.Close();
  return r;
}

using Lines = std::vector<std::string>;
using Positions = std::vector<uint64_t>;

TEST(InputO, LineEndsAndCarriageReturns) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
    Positions positions;
  } cases[] = {
      {"crlf and lf", "a\r\nb\n", {"a", "b", "", ""}, {3, 5, 5, 5}},
      {"lone cr inside", "ab\rcd\n", {"abcd", ""}, {6, 6}},
      {"lf then cr", "a\n\rb\n", {"a", "b", ""}, {2, 5, 5}},
      {"cr alone never ends a line", "a\r\rb", {"ab", ""}, {4, 4}},
      {"last line without lf", "x\nabc", {"x", "abc", "", ""}, {2, 5, 5, 5}},
      {"two lf give an empty line", "a\n\nb\n", {"a", "", "b", ""}, {2, 3, 5, 5}},
      {"other bytes are text",
       std::string("t\tz\0\x1a\xff\n", 7),
       {std::string("t\tz\0\x1a\xff", 6), ""},
       {7, 7}},
      {"empty file", "", {"", "", ""}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Read r = ReadLines(c.bytes, c.lines.size());
    EXPECT_EQ(r.lines, c.lines) << c.name;
    EXPECT_EQ(r.positions, c.positions) << c.name;
  }
}

// The rest of the file is read as soon as it fits, so no fill reads nothing.
TEST(InputO, FillSizesAtTheBufferBoundaries) {
  struct Case {
    size_t size;
    Positions fills;
  } cases[] = {
      {0, {0}},
      {1, {1}},
      {8192, {8192}},
      {8193, {8192, 8193}},
      {16384, {8192, 16384}},
      {16385, {8192, 16384, 16385}},
  };
  for (const Case& c : cases) {
    // 99 bytes and a line feed, over and over: lines cross the fills.
    std::string bytes;
    for (size_t i = 0; i < c.size; ++i)
      bytes += (i % 100 == 99) ? '\n' : static_cast<char>('a' + i % 26);
    size_t lines = (c.size + 99) / 100;
    Read r = ReadLines(bytes, lines + 2);
    EXPECT_EQ(r.fills, c.fills) << c.size;
    std::string joined;
    for (size_t i = 0; i < lines; ++i) joined += r.lines[i] + ((i + 1) * 100 <= c.size ? "\n" : "");
    EXPECT_EQ(joined, bytes) << c.size;
    EXPECT_EQ(r.lines[lines], "") << c.size;
    EXPECT_EQ(r.positions.back(), c.size) << c.size;
  }
}

TEST(InputO, CarriageReturnAndLineFeedInDifferentFills) {
  std::string first(8191, 'x');
  Read r = ReadLines(first + "\r\nnext\r\n", 3);
  EXPECT_EQ(r.fills, (Positions{8192, 8199}));
  EXPECT_EQ(r.lines, (Lines{first, "next", ""}));
  EXPECT_EQ(r.positions, (Positions{8193, 8199, 8199}));

  // A line begun in one fill and ended in the next.
  std::string split = "head\n" + std::string(8190, 'y') + "\n" + "tail";
  r = ReadLines(split, 3);
  EXPECT_EQ(r.fills, (Positions{8192, 8200}));
  EXPECT_EQ(r.lines, (Lines{"head", std::string(8190, 'y'), "tail"}));
  EXPECT_EQ(r.positions, (Positions{5, 8196, 8200}));
}

TEST(InputO, LongLinesAreWholeWithExactPositions) {
  std::string a(300, 'a');
  std::string b(20000, 'b');  // spans three fills
  std::string c(100000, 'c');
  std::string bytes = a + "\r\n" + b + "\n" + c;
  Read r = ReadLines(bytes, 4);
  EXPECT_EQ(r.lines, (Lines{a, b, c, ""}));
  EXPECT_EQ(r.positions, (Positions{302, 20303, bytes.size(), bytes.size()}));
}

TEST(InputO, AFileThatCannotBeOpenedReadsAsEmpty) {
  InputO in;
  EXPECT_FALSE(in.Open("/nonexistent/xov/00index.txt"));
  EXPECT_EQ(in.FSize(), 0u);
  std::string line = "stale";
  in.GetLine(line);
  EXPECT_EQ(line, "");
  EXPECT_EQ(in.Position(), 0u);
  in.Close();
}

TEST(InputO, ADirectoryCannotBeOpened) {
  InputO in;
  EXPECT_FALSE(in.Open("/"));
  std::string line = "stale";
  in.GetLine(line);
  EXPECT_EQ(line, "");
  in.Close();
}

TEST(InputO, ReopensAfterClose) {
  TempFile one("first\n");
  TempFile two("second\n");
  InputO in;
  std::string line;
  ASSERT_TRUE(in.Open(one.Path()));
  in.GetLine(line);
  EXPECT_EQ(line, "first");
  in.Close();
  ASSERT_TRUE(in.Open(two.Path()));
  in.GetLine(line);
  EXPECT_EQ(line, "second");
  EXPECT_EQ(in.Position(), 7u);
}

// A pipe has no size to take: it is read to its end, with the same lines
// and positions as the same bytes in a regular file.
TEST(InputO, AFifoIsReadToItsEnd) {
  std::string bytes;
  for (int i = 0; bytes.size() < 3000000; ++i)
    bytes += "line" + std::to_string(i) + (i % 7 ? "\r\n" : "\n") + (i % 1000 ? "" : "\n");
  bytes += "last";
  Read want;
  {
    TempFile file(bytes);
    InputO in;
    ASSERT_TRUE(in.Open(file.Path()));
    std::string line;
    for (;;) {
      in.GetLine(line);
      want.lines.push_back(line);
      want.positions.push_back(in.Position());
      if (in.Position() == bytes.size() && line.empty()) break;
    }
  }
  test_support::TempDir dir;
  std::string fifo = dir.File("00index.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  signal(SIGPIPE, SIG_IGN);  // the writer learns of an early close from EPIPE
  std::thread writer([&] {
    int fd = ::open(fifo.c_str(), O_WRONLY);
    // Uneven writes, so reads end anywhere in a line.
    for (size_t at = 0, step = 1; fd >= 0 && at < bytes.size(); at += step, step = step * 7 % 65521)
      if (::write(fd, bytes.data() + at, std::min(step, bytes.size() - at)) < 0) break;
    ::close(fd);
  });
  InputO in;
  EXPECT_TRUE(in.Open(fifo));
  Read got;
  std::string line;
  for (size_t i = 0; i < want.lines.size(); ++i) {
    in.GetLine(line);
    got.lines.push_back(line);
    got.positions.push_back(in.Position());
  }
  in.GetLine(line);
  EXPECT_EQ(line, "");
  EXPECT_EQ(in.Position(), bytes.size());
  in.Close();  // a reader that stopped early must not leave the writer blocked
  writer.join();
  EXPECT_EQ(got.lines, want.lines);
  EXPECT_EQ(got.positions, want.positions);
}

// Every piece size gives the same lines and positions: line ends, carriage
// returns and the end-of-file byte on either side of every piece edge.
TEST(InputO, PieceSizeChangesNoLineAndNoPosition) {
  const std::string inputs[] = {
      "a\r\nb\n\rc\r\rd\r\n\r\n\nlast",
      "x\r" + std::string(40, 'y') + "\r\n\r",
      std::string(300, 'l') + "\r\n" + std::string(5, 'm') + "\n\x1a",
      "\x1a",
      "one\n\x1a\x1a",
      "\r\n\x1a\n",
  };
  for (const std::string& bytes : inputs) {
    TempFile file(bytes);
    auto read_all = [&](size_t piece) {
      InputO in(piece);
      EXPECT_TRUE(in.Open(file.Path()));
      Read r;
      std::string line;
      for (size_t i = 0; i < 12; ++i) {
        in.GetLine(line);
        r.lines.push_back(line);
        r.positions.push_back(in.Position());
      }
      return r;
    };
    Read whole = read_all(InputO::BufSize);
    for (size_t piece : {1, 2, 3, 5, 16, 17}) {
      Read r = read_all(piece);
      EXPECT_EQ(r.lines, whole.lines) << piece << ": " << bytes;
      EXPECT_EQ(r.positions, whole.positions) << piece << ": " << bytes;
    }
  }
}

// A regular file is read up to the size Open took: bytes added while it is
// read are not, and a file cut short ends where its data ends.
TEST(InputO, TakesTheSizeOnceAndMendsAShortRead) {
  TempFile file("first\nsecond\nthird\n");
  InputO in(8);
  ASSERT_TRUE(in.Open(file.Path()));
  {
    std::FILE* f = std::fopen(file.Path().c_str(), "ab");
    std::fputs("added\n", f);
    std::fclose(f);
  }
  std::string line;
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) lines.push_back((in.GetLine(line), line));
  EXPECT_EQ(lines, (Lines{"first", "second", "third", ""}));
  EXPECT_EQ(in.Position(), 19u);

  ASSERT_TRUE(in.Open(file.Path()));
  in.GetLine(line);
  ASSERT_EQ(::truncate(file.Path().c_str(), 9), 0);
  lines.clear();
  for (int i = 0; i < 3; ++i) lines.push_back((in.GetLine(line), line));
  EXPECT_EQ(lines, (Lines{"sec", "", ""}));
  EXPECT_EQ(in.Position(), 9u);
}

// From a pipe the end shows only after the last byte has been read (and
// scanned for a line end): the end-of-file byte is dropped all the same.
TEST(InputO, APipeThatEndsInAnEndOfFileByte) {
  for (size_t piece : {1, 2, 8192}) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "a\n\x1a", 3), 3);
    ::close(fds[1]);
    InputO in(piece);
    ASSERT_TRUE(in.Open("/proc/self/fd/" + std::to_string(fds[0])));
    ::close(fds[0]);
    std::string line;
    in.GetLine(line);
    EXPECT_EQ(line, "a") << piece;
    in.GetLine(line);
    EXPECT_EQ(line, "") << piece;
    EXPECT_EQ(in.Position(), 2u) << piece;
  }
}

}  // namespace
}  // namespace xov::index
