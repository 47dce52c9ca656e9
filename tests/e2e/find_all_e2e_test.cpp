// The whole-archive search end to end: Alt-G, the found list with the hit's
// directory in the status line, a pick from it with its true path in
// FILES.GET, and the mark on that file in its own directory; and a pick
// that a terminating signal during its flash does not lose.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "console/colours.h"
#include "harness/pty_session.h"
#include "harness/xov_launcher.h"
#include "support/selection_lines.h"

namespace xov::e2e {
namespace {

using namespace xov::console;
using namespace xov::e2e::keys;

constexpr const char* kAltG = "\x1bg";
const std::string kDefragDesc = "Defragmenter for HPFS, read the docs first";

// Opens /os2/utils/disk of the sample index from the root: each step's key
// and the position and path it leads to.
void OpenDisk(PtySession& s) {
  const struct {
    const char* key;
    const char* pos;
    const char* dir;
  } steps[] = {{"o", "2/8", "Root"},
               {kEnter, "1/5", "/os2"},
               {kEnter, "1/33", "/os2/utils"},
               {kEnter, "1/4", "/os2/utils/disk"}};
  for (const auto& step : steps) {
    s.Send(step.key);
    ASSERT_TRUE(WaitForStatus(s, step.pos, step.dir)) << s.ScreenText();
  }
}

TEST(FindAll, PickAHitInADeepDirectoryAndSeeItMarkedThere) {
  TempDir dir;
  PtySession s(XovIn(dir, {SampleIndex()}));
  ASSERT_TRUE(WaitForStatus(s, "1/8", "Root")) << s.ScreenText();
  s.Send(kDown);
  ASSERT_TRUE(WaitForStatus(s, "2/8", "Root"));

  s.Send(kAltG);
  ASSERT_TRUE(s.WaitForText("  Find all: ")) << s.ScreenText();
  s.Send("DEFRAG");
  ASSERT_TRUE(s.WaitForText("  Find all: DEFRAG"));
  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "1/1", "/os2/utils/disk")) << s.ScreenText();
  const std::string defrag_row = FileRow("defrag.zip", 76, kDefragDesc);
  EXPECT_EQ(s.RowText(1), defrag_row);
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(s.RowText(row), kBlankRow) << row;

  s.Send(kEnter);
  const std::string want = kNoServer + EntryLine("/os2/utils/disk/defrag.zip", kDefragDesc);
  ASSERT_TRUE(s.WaitUntil([&] { return ReadWhole(dir.File("FILES.GET")) == want; }))
      << *ReadWhole(dir.File("FILES.GET"));
  const std::string marked = defrag_row.substr(0, 23) + "\u221A" + defrag_row.substr(24);
  ASSERT_TRUE(s.WaitUntil([&] { return s.RowText(1) == marked; })) << s.ScreenText();

  // Back where Alt-G was pressed, with the bar where it was.
  s.Send(kBackspace);
  ASSERT_TRUE(WaitForStatus(s, "2/8", "Root")) << s.ScreenText();
  EXPECT_EQ(s.Cell(1, 2).bg, HiBack);

  s.Send(kHome);
  ASSERT_TRUE(WaitForStatus(s, "1/8", "Root"));
  OpenDisk(s);
  EXPECT_EQ(s.RowText(2), marked);
  ExpectColours(s, 2, 1, 80, FileCol, Back);
  EXPECT_EQ(s.RowText(1), FileRow("chkdsk32.zip", 25, "Check and repair FAT and HPFS volumes"));

  QuitNormally(s);
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")), want);
  EXPECT_EQ(s.Bells(), 0);
}

TEST(FindAll, NoMatchRingsOnceAndLeavesTheScreen) {
  TempDir dir;
  PtySession s(XovIn(dir, {SampleIndex()}));
  ASSERT_TRUE(WaitForStatus(s, "1/8", "Root")) << s.ScreenText();
  const std::vector<std::string> before = Rows(s, 1, 25);
  s.Send(kAltG);
  ASSERT_TRUE(s.WaitForText("  Find all: "));
  s.Send("no such thing");
  ASSERT_TRUE(s.WaitForText("  Find all: no such thing"));
  s.Send(kEnter);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Bells() >= 1; }));
  s.WaitSettled(200);
  EXPECT_EQ(s.Bells(), 1);
  EXPECT_EQ(Rows(s, 1, 25), before);
  QuitNormally(s);
}

// Files FILES.GET already lists under this run's server carry the mark from
// the start; another server's entries, and paths this index does not hold,
// mark nothing.
TEST(Marks, WhatFilesGetHeldAtStartIsMarked) {
  const std::string defrag = EntryLine("/pub/os2/utils/disk/defrag.zip", kDefragDesc);
  const std::string chkdsk = EntryLine("/os2/utils/disk/chkdsk32.zip", "x");
  const std::string ghost = EntryLine("/pub/os2/utils/disk/ghost.zip", "not in the index");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string files_get;
    bool defrag_marked, chkdsk_marked;
  } cases[] = {
      {"this host, its base directory",
       {"-ftp.example.org:/pub"},
       "ftp.example.org:\r\n" + defrag + ghost,
       true,
       false},
      {"no host", {}, kNoServer + chkdsk, false, true},
      {"another server's header",
       {"-ftp.example.org:/pub"},
       "ftp.other.org:\r\n" + defrag + "ftp.example.org:\r\n" + ghost,
       false,
       false},
      {"both groups of this server",
       {"-ftp.example.org:/pub"},
       "ftp.example.org:\r\n" + defrag + "ftp.other.org:\r\n" + chkdsk + "ftp.example.org:\r\n" +
           EntryLine("/pub/os2/utils/disk/chkdsk32.zip", "x"),
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteWhole(dir.File("FILES.GET"), c.files_get);
    std::vector<std::string> args{SampleIndex()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    PtySession s(XovIn(dir, args));
    ASSERT_TRUE(WaitForStatus(s, "1/8", "Root")) << s.ScreenText();
    OpenDisk(s);
    // Column 24, right after the size: the mark, or the blank it would take.
    auto expect_mark = [&](int row, bool want) {
      const std::string text = s.RowText(row);
      if (want) {
        EXPECT_EQ(text.compare(23, 3, "\u221A"), 0) << text;
      } else {
        EXPECT_EQ(text[23], ' ') << text;
      }
    };
    expect_mark(2, c.defrag_marked);
    expect_mark(1, c.chkdsk_marked);  // under the bar
    EXPECT_EQ(s.RowText(3), FileRow("diskcopy.zip", 18, "Copy floppies in one pass"));
    QuitNormally(s);
  }
}

TEST(Pick, ASignalDuringTheFlashKeepsThePick) {
  TempDir dir;
  PtySession s(XovIn(dir, {SampleIndex()}));
  ASSERT_TRUE(WaitForStatus(s, "1/8", "Root")) << s.ScreenText();
  OpenDisk(s);
  s.Send(kDown);
  ASSERT_TRUE(WaitForStatus(s, "2/4", "/os2/utils/disk"));
  s.Send(kEnter);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cell(1, 2).fg == BlinkCol; }, 2000))
      << "the flash is showing";
  s.Kill(SIGTERM);
  s.WaitExit();
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")),
            kNoServer + EntryLine("/os2/utils/disk/defrag.zip", kDefragDesc));
}

}  // namespace
}  // namespace xov::e2e
