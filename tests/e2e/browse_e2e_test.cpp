// Browsing end to end: a whole session on the sample index with its cells,
// colours and the FILES.GET it leaves; paging on an 80 x 24 terminal; size
// changes while browsing; a terminal too small; an empty subdirectory.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/colours.h"
#include "harness/expect_restored.h"
#include "harness/pty_session.h"
#include "harness/xov_launcher.h"
#include "support/selection_lines.h"

namespace xov::e2e {
namespace {

using namespace xov::console;
using namespace xov::e2e::keys;

enum class Look { Dir, File, Bar, Blank };

// Every cell of a list row in the colours of its kind.
void ExpectRowLook(const PtySession& s, int row, Look look) {
  SCOPED_TRACE("row " + std::to_string(row));
  switch (look) {
    case Look::Dir:
      ExpectColours(s, row, 1, 80, DirCol, Back);
      break;
    case Look::File:
      ExpectColours(s, row, 1, 80, FileCol, Back);
      break;
    case Look::Bar:
      ExpectColours(s, row, 1, 80, FileHiCol, HiBack);
      break;
    case Look::Blank:
      ExpectBackground(s, row, 1, 80, Back);
      break;
  }
}

void ExpectStatusLook(const PtySession& s) {
  const int row = s.Rows();
  for (int col = 1; col <= 80; ++col) {
    CellInfo c = s.Cell(col, row);
    bool bar = col == 15 || col == 62;
    EXPECT_EQ(c.bg, StatBack) << col;
    EXPECT_EQ(c.fg, bar ? Blue : StatCol) << col;
    if (bar) {
      EXPECT_EQ(c.ch, U'\u2502') << col;
    }
  }
}

void ExpectRows(const PtySession& s, int first, const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(s.RowText(first + static_cast<int>(i)), rows[i]) << "row " << first + i;
}

// A row of plain characters with the pick mark in column `col`.
std::string WithMark(const std::string& row, int col) {
  return row.substr(0, col - 1) + "\u221A" + row.substr(col);
}

const std::vector<std::string> kRootRows = {
    DirRow("dos", 2, 1, "Programs for DOS"),
    DirRow("os2", 3, 2, "Programs for OS/2 1.x and 2.x"),
    DirRow("docs", 1, 2, "Manuals, FAQs and protocol papers"),
    DirRow("incoming", 0, 0, "New uploads, not yet checked"),
    FileRow("00index.txt", 18, "This index of the whole archive"),
    FileRow("readme.txt", 4, "About this archive, mirrors and upload rules"),
    FileRow("uploads.txt", 2, "How to upload, and what happens next"),
    FileRow("ls-lR.zip", 383, "Full recursive listing, zipped"),
};

const std::vector<std::string> kOs2Rows = {
    DirRow("utils", 2, 31, "Small utilities for the command line"),
    DirRow("dev", 0, 4, "Compilers, libraries and tools"),
    DirRow("net", 0, 3, "Networking"),
    FileRow("os2faq.txt", 129, "The OS/2 FAQ list, edition 2.1"),
    FileRow("fixpak.txt", 9, "Which fixpak to apply, and in which order"),
};

struct SessionCase {
  const char* name;
  std::vector<std::string> extra_args;
  std::string header;
  std::string base;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << c.name;
}

class SampleSession : public testing::TestWithParam<SessionCase> {};

// Down two levels, picks (a middle file twice in a row, the last file
// twice), Backspace back up with each level's bar where it was, then Esc.
TEST_P(SampleSession, WalkPickReturnQuit) {
  TempDir dir;
  std::vector<std::string> args = {SampleIndex()};
  for (const auto& a : GetParam().extra_args) args.push_back(a);
  PtySession s(XovIn(dir, args));
  const std::string& base = GetParam().base;

  ASSERT_TRUE(WaitForStatus(s, "1/8", "Root")) << s.ScreenText();
  ExpectRows(s, 1, kRootRows);
  for (int row = 9; row <= 24; ++row) EXPECT_EQ(s.RowText(row), kBlankRow) << row;
  ExpectRowLook(s, 1, Look::Bar);
  for (int row = 2; row <= 4; ++row) ExpectRowLook(s, row, Look::Dir);
  for (int row = 5; row <= 8; ++row) ExpectRowLook(s, row, Look::File);
  for (int row = 9; row <= 24; ++row) ExpectRowLook(s, row, Look::Blank);
  ExpectStatusLook(s);

  s.Send(kDown);
  ASSERT_TRUE(WaitForStatus(s, "2/8", "Root"));
  ExpectRowLook(s, 1, Look::Dir);
  ExpectRowLook(s, 2, Look::Bar);

  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "1/5", "/os2")) << s.ScreenText();
  ExpectRows(s, 1, kOs2Rows);
  for (int row = 6; row <= 24; ++row) EXPECT_EQ(s.RowText(row), kBlankRow) << row;
  ExpectRowLook(s, 1, Look::Bar);
  ExpectRowLook(s, 2, Look::Dir);
  ExpectRowLook(s, 4, Look::File);

  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "1/33", "/os2/utils")) << s.ScreenText();
  ExpectRows(s, 1,
             {DirRow("disk", 0, 4, "Disk and file system tools"),
              DirRow("text", 0, 3, "Text editors and viewers"),
              FileRow("4os2_205.zip", 402, "4OS2 2.05, a command processor for OS/2"),
              FileRow("attrib2.zip", 14, "Show and change file attributes")});
  EXPECT_EQ(s.RowText(24), FileRow("sed.zip", 47, "GNU sed 2.05"));

  s.Send(kDown);
  ASSERT_TRUE(WaitForStatus(s, "2/33", "/os2/utils"));
  s.Send(kDown);
  ASSERT_TRUE(WaitForStatus(s, "3/33", "/os2/utils"));
  s.Send(kEnter);  // a middle file: picked, and the bar goes on to the next
  ASSERT_TRUE(WaitForStatus(s, "4/33", "/os2/utils"));
  ExpectRowLook(s, 3, Look::File);
  ExpectRowLook(s, 4, Look::Bar);
  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "5/33", "/os2/utils"));
  ExpectRowLook(s, 5, Look::Bar);

  s.Send(kBackspace);
  ASSERT_TRUE(WaitForStatus(s, "1/5", "/os2"));
  ExpectRows(s, 1, kOs2Rows);
  ExpectRowLook(s, 1, Look::Bar);

  const std::string picks =
      GetParam().header +
      EntryLine(base + "/os2/utils/4os2_205.zip", "4OS2 2.05, a command processor for OS/2") +
      EntryLine(base + "/os2/utils/attrib2.zip", "Show and change file attributes");
  const std::string fixpak =
      EntryLine(base + "/os2/fixpak.txt", "Which fixpak to apply, and in which order");
  s.Send(kEnd);
  ASSERT_TRUE(WaitForStatus(s, "5/5", "/os2"));
  s.Send(kEnter);  // the last file: picked, the bar stays
  ASSERT_TRUE(s.WaitUntil([&] { return ReadWhole(dir.File("FILES.GET")) == picks + fixpak; }))
      << *ReadWhole(dir.File("FILES.GET"));
  s.Send(kEnter);
  ASSERT_TRUE(
      s.WaitUntil([&] { return ReadWhole(dir.File("FILES.GET")) == picks + fixpak + fixpak; }));
  // The line is written before the flash (at most 150 ms): a longer quiet
  // spell means the flash is over.
  s.WaitSettled(300, 2000);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cell(1, 5).bg == HiBack; }));
  ASSERT_TRUE(WaitForStatus(s, "5/5", "/os2"));
  ExpectRowLook(s, 5, Look::Bar);
  ExpectRowLook(s, 4, Look::File);
  EXPECT_EQ(s.RowText(5), WithMark(kOs2Rows[4], 24)) << "picked: marked";

  s.Send(kBackspace);
  ASSERT_TRUE(WaitForStatus(s, "2/8", "Root"));
  ExpectRows(s, 1, kRootRows);
  ExpectRowLook(s, 2, Look::Bar);
  ExpectRowLook(s, 1, Look::Dir);

  QuitNormally(s);
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")), picks + fixpak + fixpak);
  EXPECT_EQ(s.Bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(HostOrNot, SampleSession,
                         testing::Values(SessionCase{"NoHost", {}, kNoServer, ""},
                                         SessionCase{"HostAndDir",
                                                     {"-ftp.example.org:/pub/mirror"},
                                                     "ftp.example.org:\r\n",
                                                     "/pub/mirror"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Forty files, file00.zip of 0 KB to file39.zip of 39 KB.
std::string FortyFiles() {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    std::string n = std::to_string(i);
    if (i < 10) n = "0" + n;
    text += IndexFile("file" + n + ".zip", i * 1024, "Entry number " + std::to_string(i));
  }
  return text + "\r\n";
}

std::string FortyRow(int i) {
  std::string n = std::to_string(i);
  if (i < 10) n = "0" + n;
  return FileRow("file" + n + ".zip", i, "Entry number " + std::to_string(i));
}

// The list from `top` on rows 1 to list_rows (blank past the last entry).
void ExpectForty(const PtySession& s, int top, int list_rows) {
  for (int row = 1; row <= list_rows; ++row) {
    int i = top + row - 1;
    EXPECT_EQ(s.RowText(row), i < 40 ? FortyRow(i) : kBlankRow) << "row " << row;
  }
}

// 80 x 24: 23 list rows, the status line on row 24, a page of 22.
TEST(Browse, EightyByTwentyFour) {
  TempDir dir;
  WriteWhole(dir.File("00index.txt"), FortyFiles());
  PtySession s(XovIn(dir, {}, 80, 24));
  ASSERT_TRUE(WaitForStatus(s, "1/40", "Root")) << s.ScreenText();
  ExpectForty(s, 0, 23);
  ExpectStatusLook(s);
  const struct {
    const char* key;
    const char* pos;
    int top, bar_row;
  } steps[] = {
      {kPgDn, "23/40", 0, 23},   // within the page: no scroll
      {kPgDn, "40/40", 17, 23},  // clamped at the end, the last entry on the last row
      {kPgUp, "18/40", 17, 1},  {kPgUp, "1/40", 0, 1}, {kEnd, "40/40", 17, 23},
      {kUp, "39/40", 17, 22},   {kHome, "1/40", 0, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.pos);
    s.Send(step.key);
    ASSERT_TRUE(WaitForStatus(s, step.pos, "Root")) << s.ScreenText();
    ExpectForty(s, step.top, 23);
    ExpectRowLook(s, step.bar_row, Look::Bar);
  }
  QuitNormally(s);
}

// The status line follows the last row; the bar's entry stays on screen.
TEST(Browse, ResizeWhileBrowsing) {
  TempDir dir;
  WriteWhole(dir.File("00index.txt"), FortyFiles());
  PtySession s(XovIn(dir, {}));
  ASSERT_TRUE(WaitForStatus(s, "1/40", "Root"));
  s.Send(kEnd);
  ASSERT_TRUE(WaitForStatus(s, "40/40", "Root"));
  ExpectForty(s, 16, 24);
  const struct {
    int rows;
    int top, bar_row;
  } sizes[] = {{43, 0, 40}, {25, 16, 24}, {24, 17, 23}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.rows) + " rows");
    s.Resize(80, size.rows);
    ASSERT_TRUE(WaitForStatus(s, "40/40", "Root")) << s.ScreenText();
    ExpectForty(s, size.top, size.rows - 1);
    ExpectRowLook(s, size.bar_row, Look::Bar);
    ExpectStatusLook(s);
  }
  // The page step follows the new height: 23 list rows now, a page of 22.
  s.Send(kPgUp);
  ASSERT_TRUE(WaitForStatus(s, "18/40", "Root"));
  ExpectForty(s, 17, 23);
  ExpectRowLook(s, 1, Look::Bar);
  QuitNormally(s);
}

// Below 80 x 24 only the notice shows and only Esc counts; Esc still quits.
TEST(Browse, TooSmallShowsTheNoticeAndEscQuits) {
  const std::string notice = "Xov needs 80 x 24 or more; this is 60 x 20. Esc quits.";
  for (bool start_small : {true, false}) {
    SCOPED_TRACE(start_small ? "started at 60 x 20" : "resized to 60 x 20");
    TempDir dir;
    PtySession s(XovIn(dir, {SampleIndex()}, start_small ? 60 : 80, start_small ? 20 : 25));
    if (!start_small) {
      ASSERT_TRUE(WaitForStatus(s, "1/8", "Root"));
      s.Resize(60, 20);
      // Keys other than Esc are dropped while the notice shows.
      ASSERT_TRUE(s.WaitForText(notice)) << s.ScreenText();
      s.Send(kDown);
      s.WaitSettled();
      s.Resize(80, 25);
      ASSERT_TRUE(WaitForStatus(s, "1/8", "Root")) << s.ScreenText();
      ExpectRows(s, 1, kRootRows);
      s.Resize(60, 20);
    }
    ASSERT_TRUE(s.WaitForText(notice)) << s.ScreenText();
    s.WaitSettled();
    EXPECT_EQ(s.RowText(1), Row(notice, 60));
    for (int row = 2; row <= 20; ++row) EXPECT_EQ(s.RowText(row), Row("", 60)) << row;
    QuitNormally(s);
  }
}

// Enter on an empty subdirectory: one bell, the parent as it was.
TEST(Browse, EmptySubdirectoryRingsOnce) {
  TempDir dir;
  PtySession s(XovIn(dir, {SampleIndex()}));
  ASSERT_TRUE(WaitForStatus(s, "1/8", "Root"));
  s.Send("i");
  ASSERT_TRUE(WaitForStatus(s, "4/8", "Root"));
  const std::vector<std::string> before = Rows(s, 1, 25);
  s.Send(kEnter);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Bells() >= 1; }));
  s.WaitSettled(200);
  EXPECT_EQ(s.Bells(), 1);
  EXPECT_EQ(Rows(s, 1, 25), before);
  ExpectRowLook(s, 4, Look::Bar);
  // Still browsing the root: a key moves the bar.
  s.Send(kDown);
  ASSERT_TRUE(WaitForStatus(s, "5/8", "Root"));
  QuitNormally(s);
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")), kNoServer);
}

}  // namespace
}  // namespace xov::e2e
