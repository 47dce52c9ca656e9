// The real program on hostile index files: control bytes and escape
// sequences in every field, huge lines, garbage, odd line ends, headers for
// unlisted directories, a very deep tree and a very wide directory. Each
// case browses or ends with its message, restores the terminal, and
// leaves exactly the picked entries in FILES.GET.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "harness/xov_launcher.h"
#include "robust_support/fixtures.h"

namespace xov::e2e::robust {
namespace {

using namespace std::string_literals;

constexpr const char* kDown = "\x1bOB";

struct HostileCase {
  const char* label;
  std::string index;
  std::vector<std::string> shown;  // on the screen once browsing starts
  std::string keys;                // typed then; they pick files
  std::string dir_after;           // the path field after the keys
  std::string picked;              // the entry lines FILES.GET gains
};

std::string MegaLine(char c) {
  return std::string(1 << 20, c);
}

std::vector<HostileCase> HostileCases() {
  const std::string esc_dir = "e\x1b]0;t\x07";
  return {
      {"ControlsInNamesAndDescriptions",
       IndexDir("d\x1b[31m", "red \x1b[41m dir") +
           IndexFile("a\x1b[2Jb.txt", 2048, "x\x1b]0;pwned\x07y") +
           IndexFile("bel\x07\0nul.txt"s, 1024, "dcs \x1bP1$qm\x1b\\ end"),
       {"d\u2190[31m", "red \u2190[41m dir", "a\u2190[2Jb.txt", "x\u2190]0;pwned\u2022y",
        "bel\u2022 nul.txt", "dcs \u2190P1$qm\u2190\\ end"},
       kDown + "\r"s,
       "Root",
       EntryLine("/a\x1b[2Jb.txt", "x\x1b]0;pwned\x07y")},
      {"ControlsInAHeaderLine",
       IndexDir(esc_dir, "") + IndexFile("top.txt", 1, "top") + "\n" + esc_dir + ":\n" +
           IndexFile("f\x1b[Hg.txt", 10, "in \x1bP+q\x1b\\ dir") + "\n",
       {"e\u2190]0;t\u2022", "top.txt"},
       "\r\r",
       "/e\u2190]0;t\u2022",
       EntryLine("/" + esc_dir + "/f\x1b[Hg.txt", "in \x1bP+q\x1b\\ dir")},
      {"HeaderForAnUnlistedDirectory",
       IndexFile("top.txt", 1, "top") + "\nghost/sub:\n" + IndexFile("g.txt", 5, "haunted") + "\n",
       {"ghost", "top.txt"},
       "\r\r\r",
       "/ghost/sub",
       EntryLine("/ghost/sub/g.txt", "haunted")},
      {"LinesOfAMegabyte",
       "huge" + MegaLine('n') + "\n" + std::string(18, ' ') + "12345\n" +
           IndexFile("big.txt", 7, MegaLine('x')) + IndexFile("after.txt", 9, "still read") + "\n",
       {"huge" + std::string(28, 'n'), "big.txt", "after.txt", "still read"},
       "\r\r",
       "Root",
       // Names are kept whole, a name alone on its line is no description,
       // and a description keeps its cut.
       EntryLine("/huge" + MegaLine('n'), "") + EntryLine("/big.txt", std::string(54, 'x'))},
      {"CarriageReturnsOnlyMakeOneLine",
       "a.txt                 1  first\rb.txt                 2  second\r\r",
       {"a.txt", "firstb.txt"},
       "\r",
       "Root",
       EntryLine("/a.txt", "firstb.txt                 2  second")},
  };
}

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.label;
}

class HostileIndex : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileIndex, ShowsGlyphsKeepsTheTerminalAndWritesTruePaths) {
  const HostileCase& c = GetParam();
  TempDir dir;
  WriteWhole(dir.File("hostile.txt"), c.index);
  PtySession s(XovOptions({dir.Path(), {"hostile.txt"}}));
  ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
  const std::string screen = s.ScreenText();
  for (const std::string& text : c.shown)
    EXPECT_NE(screen.find(text), std::string::npos) << "missing " << text << "\n" << screen;
  EXPECT_EQ(BarRow(s), 1) << "the list was not cleared or moved by the file's bytes\n" << screen;
  EXPECT_EQ(s.TitleChanges(), 0);
  EXPECT_EQ(s.Bells(), 0);

  const std::string expected = kNoServer + c.picked;
  s.Send(c.keys);
  EXPECT_TRUE(s.WaitUntil([&] { return ReadWhole(dir.File("FILES.GET")) == expected; }))
      << ReadWhole(dir.File("FILES.GET")).value_or("(none)").substr(0, 400);
  EXPECT_TRUE(WaitDir(s, c.dir_after)) << s.ScreenText();
  EXPECT_TRUE(s.AltScreen());
  QuitNormally(s);
  EXPECT_EQ(s.TitleChanges(), 0);
  EXPECT_EQ(s.Bells(), 0);
  EXPECT_TRUE(ReadWhole(dir.File("FILES.GET")) == expected) << "FILES.GET changed after the picks";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileIndex, testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// Random bytes either browse or end with the format error on the user's
// screen; never a crash, a hang, a title change or a raw control code.
// With `sized`, every line gets a valid size field, so the garbage lands
// in the tree and is drawn.
struct GarbageCase {
  unsigned seed;
  bool sized;
};

void PrintTo(const GarbageCase& c, std::ostream* os) {
  *os << "seed " << c.seed << (c.sized ? " sized" : "");
}

class GarbageIndex : public testing::TestWithParam<GarbageCase> {};

TEST_P(GarbageIndex, BrowsesOrEndsWithTheFormatError) {
  const auto [seed, sized] = GetParam();
  TempDir dir;
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < 64 * 1024) {
    std::string line((sized ? 24 : 1) + random() % 70, '\0');
    for (char& b : line) {
      b = static_cast<char>(random() & 0xFF);
      // The reader drops carriage returns, which would shift the columns.
      if (b == '\n' || (sized && b == '\r')) b = 'n';
    }
    if (sized) line.replace(19, 5, "1234 ");
    bytes += line + (random() % 16 == 0 ? "\n\n" : "\n");
  }
  WriteWhole(dir.File("garbage.txt"), bytes);
  PtySession s(XovOptions({dir.Path(), {"garbage.txt"}}));
  ASSERT_TRUE(s.WaitUntil([&] {
    return StatusShown(s) ||
           s.ScreenText().find("File format error at position") != std::string::npos;
  })) << s.ScreenText();
  if (StatusShown(s)) {
    s.WaitSettled();
    // Page, go to the end, open what is there, come back, look around.
    s.Send("\x1b[6~\x1bOF\r\x7f\x1bOH\r\x1bOB\r\x7f\x1bsa\r");
    s.WaitSettled(300);
    EXPECT_TRUE(StatusShown(s)) << s.ScreenText();
    QuitNormally(s);
    const std::string get = ReadWhole(dir.File("FILES.GET")).value_or("");
    EXPECT_EQ(get.rfind(kNoServer, 0), 0u);
    EXPECT_TRUE(get.size() >= 2 && get.substr(get.size() - 2) == "\r\n") << "whole lines only";
  } else {
    EXPECT_FALSE(sized) << s.ScreenText();
    EXPECT_EQ(s.WaitExit(), 1);
    ExpectRestored(s);
    EXPECT_EQ(ReadWhole(dir.File("FILES.GET")), kNoServer) << "nothing but the header";
  }
  EXPECT_EQ(s.TitleChanges(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GarbageIndex,
                         testing::Values(GarbageCase{1, false}, GarbageCase{7, false},
                                         GarbageCase{42, false}, GarbageCase{2024, true},
                                         GarbageCase{31337, true}, GarbageCase{99, true}));

// 2,000 levels, each listed in its parent's block: paths of about 20 KB.
class DeepTree : public WithSuiteDir<DeepTree> {
 protected:
  static constexpr int kLevels = 2000;

  static std::string Level(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "level%04d", i);
    return name;
  }

  static std::string PathTo(int depth) {
    std::string path;
    for (int i = 1; i <= depth; ++i) path += (i > 1 ? "/" : "") + Level(i);
    return path;
  }

  static void SetUpTestSuite() {
    MakeSuiteDir();
    std::string text = IndexDir(Level(1), "one down") + "\n";
    std::string path;
    for (int i = 1; i <= kLevels; ++i) {
      path += (i > 1 ? "/" : "") + Level(i);
      text += path + ":\n";
      if (i < kLevels) text += IndexDir(Level(i + 1), "further down");
      text += IndexFile("here.txt", i, "at level " + std::to_string(i));
      if (i == kLevels) text += IndexFile("bottom.txt", 4096, "the bottom");
      text += "\n";
    }
    WriteWhole(dir_->File("deep.txt"), text);
  }
};

std::string Tail(const std::string& path) {
  return "..." + path.substr(path.size() - 35);
}

TEST_F(DeepTree, WalksDownShowsThePathsTailAndWritesTheWholePath) {
  TempDir cwd;
  PtySession s(XovOptions({cwd.Path(), {dir_->File("deep.txt")}}));
  ASSERT_TRUE(WaitBrowsing(s, 20000)) << s.ScreenText();
  s.Send("\r\r\r");
  ASSERT_TRUE(WaitDir(s, "/" + PathTo(3))) << s.ScreenText();
  s.Send("\r\r");
  ASSERT_TRUE(WaitDir(s, Tail("/" + PathTo(5)))) << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("at level 5"), std::string::npos);

  s.Send(std::string(kLevels - 5, '\r'));
  ASSERT_TRUE(WaitDir(s, Tail("/" + PathTo(kLevels)), 30000)) << s.ScreenText();
  EXPECT_EQ(StatusPos(s), "1/2");
  s.Send(kDown + "\r"s);  // bottom.txt
  const std::string expected =
      kNoServer + EntryLine("/" + PathTo(kLevels) + "/bottom.txt", "the bottom");
  EXPECT_TRUE(s.WaitUntil([&] { return ReadWhole(cwd.File("FILES.GET")) == expected; }))
      << ReadWhole(cwd.File("FILES.GET")).value_or("(none)").size();

  s.Send("\x7f\x7f\x7f");
  EXPECT_TRUE(WaitDir(s, Tail("/" + PathTo(kLevels - 3)))) << s.ScreenText();
  QuitNormally(s);
  EXPECT_EQ(ReadWhole(cwd.File("FILES.GET")), expected);
}

// One directory of 1,000,000 files: every key that moves far still lands
// where it should.
class WideDirectory : public WithSuiteDir<WideDirectory> {
 protected:
  static constexpr int kFiles = 1000000;

  static void SetUpTestSuite() { WriteNumberedIndex(MakeSuiteDir().File("million.txt"), kFiles); }

  // The name on the bar's row.
  static std::string BarName(const PtySession& s) {
    int row = BarRow(s);
    return row == 0 ? std::string() : s.RowText(row).substr(0, 12);
  }
};

TEST_F(WideDirectory, PositionEndPageLetterAndSearch) {
  TempDir cwd;
  PtySession s(XovOptions({cwd.Path(), {dir_->File("million.txt")}}));
  ASSERT_TRUE(WaitBrowsing(s, 40000)) << s.ScreenText();
  EXPECT_EQ(StatusPos(s), "1/1000000");
  EXPECT_EQ(BarName(s), NumberedName(0, kFiles));

  s.Send("\x1b[6~");  // PgDn: a page of 24 rows moves the bar by 23
  ASSERT_TRUE(WaitPos(s, "24/1000000")) << s.ScreenText();
  EXPECT_EQ(BarName(s), NumberedName(23, kFiles));

  s.Send("\x1bOF");  // End
  ASSERT_TRUE(s.WaitUntil([&] { return StatusPos(s).rfind("1000000/", 0) == 0; }))
      << s.ScreenText();
  s.WaitSettled();
  EXPECT_EQ(BarName(s), NumberedName(kFiles - 1, kFiles));
  EXPECT_EQ(BarRow(s), 24);

  s.Send("\x1bOH");  // Home
  ASSERT_TRUE(WaitPos(s, "1/1000000")) << s.ScreenText();

  s.Send("m");  // the first name with an M
  const int first_m = (12 * kFiles + 25) / 26;
  ASSERT_TRUE(s.WaitUntil([&] { return BarName(s) == NumberedName(first_m, kFiles); }))
      << s.ScreenText();
  s.WaitSettled();  // the bar's row may arrive before the rest of the frame
  EXPECT_EQ(StatusPos(s).rfind(std::to_string(first_m + 1) + "/", 0), 0u) << StatusPos(s);

  s.Send("\x1bs");
  ASSERT_TRUE(s.WaitForText("Search:")) << s.ScreenText();
  s.Send("NUMBER 777777\r");
  ASSERT_TRUE(s.WaitUntil([&] { return BarName(s) == NumberedName(777777, kFiles); }))
      << s.ScreenText();
  s.WaitSettled();
  EXPECT_NE(s.RowText(BarRow(s)).find("File number 777777"), std::string::npos);

  s.Send("\r");
  const std::string expected =
      kNoServer + EntryLine("/" + NumberedName(777777, kFiles), "File number 777777");
  EXPECT_TRUE(s.WaitUntil([&] { return ReadWhole(cwd.File("FILES.GET")) == expected; }));
  QuitNormally(s);
  EXPECT_EQ(ReadWhole(cwd.File("FILES.GET")), expected);
}

// A position and count too wide for the field must not show a wrong count.
TEST_F(WideDirectory, AWideCountIsNotShownCut) {
  TempDir cwd;
  PtySession s(XovOptions({cwd.Path(), {dir_->File("million.txt")}}));
  ASSERT_TRUE(WaitBrowsing(s, 40000)) << s.ScreenText();
  s.Send("\x1bOF");
  ASSERT_TRUE(s.WaitUntil([&] { return StatusPos(s).rfind("1000000/", 0) == 0; }));
  s.WaitSettled();
  const std::string count = StatusPos(s).substr(8);
  EXPECT_EQ(count, "1000k") << StatusPos(s);
  QuitNormally(s);
}

}  // namespace
}  // namespace xov::e2e::robust
