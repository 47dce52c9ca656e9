// The line reader: line ends, carriage returns anywhere, lines across buffer
// fills, the sizes of the fills, the end of the file and the position.
#include "index/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_index.h"

namespace xov::index {
namespace {

using testing::TempIndex;

struct Read {
  std::vector<std::string> lines;
  std::vector<uint64_t> positions;  // after each line
  std::vector<uint64_t> fills;      // bytes read so far, after each fill
};

// Opens `bytes` and reads `count` lines.
Read ReadLines(const std::string& bytes, size_t count) {
  TempIndex file(bytes);
  InputO in;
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
  TempIndex one("first\n");
  TempIndex two("second\n");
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

}  // namespace
}  // namespace xov::index
