// The progress lines: figures, and every line within the width it is given.
#include "fetch/progress_text.h"

#include <gtest/gtest.h>

namespace xov::fetch {
namespace {

TEST(ProgressText, Figures) {
  EXPECT_EQ(FormatBytes(0), "0 B");
  // The last value shown in bytes, as the unit changes at 1024. Next, 1536 / 1024 gives 1.5, while
  // 12 MB and 300 kB, about 12.3 MB, loses its decimal.
  EXPECT_EQ(FormatBytes(1023), "1023 B");
  EXPECT_EQ(FormatBytes(1536), "1.5 kB");
  EXPECT_EQ(FormatBytes(200 * 1024), "200 kB");
  EXPECT_EQ(FormatBytes(12LL * 1024 * 1024 + 300 * 1024), "12 MB");
  EXPECT_EQ(FormatBytes(3LL << 30), "3.0 GB");
  EXPECT_EQ(FormatDuration(5), "0:05");
  // 754 is 12 * 60 + 34. With hours, as in 3723 = 3600 + 2 * 60 + 3, the minutes are padded to two
  // digits too.
  EXPECT_EQ(FormatDuration(754), "12:34");
  EXPECT_EQ(FormatDuration(3723), "1:02:03");
}

TEST(ProgressText, TransferLineShowsNameBarPercentSizeRate) {
  // The fields are name, bytes so far, total and bytes per second. Half of the total fills 10 of
  // the bar's 20 cells.
  RunningTransfer t{"pub/os2/zip.zip", 512 * 1024, 1024 * 1024, 2048};
  std::string line = TransferLine(t, 79);
  EXPECT_EQ(line.rfind("pub/os2/zip.zip", 0), 0u) << line;
  EXPECT_NE(line.find("[##########..........]"), std::string::npos) << line;
  EXPECT_NE(line.find(" 50%"), std::string::npos) << line;
  EXPECT_NE(line.find("512 kB of 1.0 MB"), std::string::npos) << line;
  EXPECT_NE(line.find("2.0 kB/s"), std::string::npos) << line;
}

TEST(ProgressText, NameUpToThirtyColumnsGoesWholeBeforeTheBar) {
  // The name has 27 characters. 250 / 256 is 97.66 percent and shows as 97, so the figure is
  // rounded down; it is padded to the three digits that 100 needs.
  RunningTransfer t{"pub/os2/dos/arc/arj241a.exe", 250 * 1024, 256 * 1024, 186000};
  std::string line = TransferLine(t, 69);
  EXPECT_EQ(line.rfind("pub/os2/dos/arc/arj241a.exe [", 0), 0u) << line;
  EXPECT_NE(line.find("]  97%"), std::string::npos) << line;
}

TEST(ProgressText, BarStaysInItsColumnAsFiguresGrow) {
  // Lines of one redraw, and one line from redraw to redraw: the figures
  // change width, the bar does not move.
  const RunningTransfer transfers[] = {
      {"pub/dos/arc/arj241a.exe", 256 * 1024, 262 * 1024, 88 * 1024},
      {"pub/dos/games/nethack.zip", 128 * 1024, 598 * 1024, 146 * 1024},
      {"pub/dos/games/nethack.zip", 9 * 1024, 598 * 1024, 5 * 1024},
      {"pub/x", 1500 * 1024, 9 * 1024 * 1024, 1200},
  };
  size_t column = TransferLine(transfers[0], 99).find('[');
  // Without this stop, lines that all lack a bar would agree on npos and the loop below would
  // pass.
  ASSERT_NE(column, std::string::npos);
  for (const auto& t : transfers) EXPECT_EQ(TransferLine(t, 99).find('['), column) << t.local;
}

TEST(ProgressText, UnknownSizeHasNoBarNorPercent) {
  // A total of -1 means the size is unknown, so there is nothing to take a percentage of; the
  // bytes received are still shown.
  std::string line = TransferLine({"a", 100, -1, 0}, 79);
  EXPECT_EQ(line.find('['), std::string::npos) << line;
  EXPECT_EQ(line.find('%'), std::string::npos) << line;
  EXPECT_NE(line.find("100 B"), std::string::npos) << line;
}

TEST(ProgressText, EveryLineFitsEveryWidth) {
  // The extremes: a total of 0, which must not be divided by, a name longer than any width tried,
  // and figures with many digits. At width 0 the line has to be empty.
  const RunningTransfer transfers[] = {
      {"x", 0, 0, 0},
      {std::string(300, 'n'), 5LL << 30, 9LL << 30, 123456789},
      {"pub/" + std::string(60, 'd') + "/file.zip", 10, 1000, 1},
  };
  Overall o{1234, 99999, 5LL << 40, 1e9, 360000};
  for (int width = 0; width <= 200; ++width) {
    for (const auto& t : transfers)
      EXPECT_LE(TransferLine(t, width).size(), static_cast<size_t>(width)) << width;
    EXPECT_LE(OverallLine(o, width).size(), static_cast<size_t>(width)) << width;
  }
}

TEST(ProgressText, LongNameKeepsItsEnd) {
  // The name is 113 characters long for a line of 60. Its start gives way to "...", because the
  // end tells files of one directory apart.
  std::string line = TransferLine({"pub/" + std::string(100, 'd') + "/file.zip", 1, 2, 1}, 60);
  EXPECT_EQ(line.rfind("...", 0), 0u) << line;
  EXPECT_NE(line.find("/file.zip"), std::string::npos) << line;
}

TEST(ProgressText, OverallLine) {
  EXPECT_EQ(OverallLine({3, 10, 5 * 1024 * 1024, 1024 * 1024, 42}, 79),
            "3 of 10 files, 5.0 MB, 1.0 MB/s, 0:42 left");
  // -1 seconds means the time left is unknown, and that part is left out.
  EXPECT_EQ(OverallLine({0, 2, 0, 0, -1}, 79), "0 of 2 files, 0 B, 0 B/s");
}

TEST(ProgressText, NamesCannotSteerTheTerminal) {
  // ESC [2J clears a terminal's screen, and the single byte 9B can open such a sequence by itself.
  // Each control byte is replaced by one question mark.
  std::string line = TransferLine({"a\x1b[2Jb\x9b", 1, 2, 1}, 79);
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_EQ(line.find('\x9b'), std::string::npos);
  EXPECT_EQ(FinishedLine({"a\x1b"}, {Outcome::Failed, "r\x07", 0}), "failed a?: r?");
}

TEST(ProgressText, FinishedLines) {
  Job j{"pub/a.zip"};
  EXPECT_EQ(FinishedLine(j, {Outcome::Fetched, "", 2048}), "fetched pub/a.zip (2.0 kB)");
  EXPECT_EQ(FinishedLine(j, {Outcome::AlreadyHere, "", 5}), "already here pub/a.zip");
  EXPECT_EQ(FinishedLine(j, {Outcome::Failed, "HTTP 404", 0}), "failed pub/a.zip: HTTP 404");
  EXPECT_EQ(FinishedLine(j, {Outcome::Refused, "x is a symbolic link", 0}),
            "refused pub/a.zip: x is a symbolic link");
}

}  // namespace
}  // namespace xov::fetch

namespace xov::fetch {
namespace {

// What reaches the terminal: ASCII as it is, control bytes never, UTF-8
// only to a terminal that reads it and only when well formed.
TEST(ProgressText, PrintableKeepsOnlyWhatTheTerminalShowsAsText) {
  // One input with the text expected from PrintableAs without UTF-8 and with it.
  struct Case {
    std::string in, ascii, utf8;
  };
  const Case cases[] = {
      {"pub/a.zip", "pub/a.zip", "pub/a.zip"},
      {"caf\xc3\xa9", "caf??", "caf\xc3\xa9"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "??????", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"\xf0\x9f\x98\x80x", "????x", "\xf0\x9f\x98\x80x"},
      {"a\x1b]0;t\x07", "a?]0;t?", "a?]0;t?"},
      {"\x7f\x01\n", "???", "???"},
      // C1 controls: U+009B is an escape to many terminals.
      {"\xc2\x9b"
       "2J",
       "??2J", "??2J"},
      // Cut short, overlong, a surrogate, past U+10FFFF, a stray continuation.
      {"x\xc3", "x?", "x?"},
      {"\xc0\xaf", "??", "??"},
      {"\xed\xa0\x80", "???", "???"},
      {"\xf4\x90\x80\x80", "????", "????"},
      {"\x80z", "?z", "?z"},
      {"\xe6\x97z", "??z", "??z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintableAs(c.in, false), c.ascii) << c.in;
    EXPECT_EQ(PrintableAs(c.in, true), c.utf8) << c.in;
  }
}

TEST(ProgressText, CutNameNeverSplitsAUtf8Character) {
  ShowUtf8(true);
  std::string name = "pub/";
  // Each letter takes two bytes, so the name is 84 bytes for 44 characters. Widths from 20 to 59
  // move the cut one column at a time, trying both odd and even places.
  for (int i = 0; i < 40; ++i) name += "\xc3\xa9";
  for (int width = 20; width < 60; ++width) {
    std::string line = TransferLine({name, 10, 100, 1}, width);
    // Half a letter left in the line would come back as a question mark and make the two differ.
    EXPECT_EQ(PrintableAs(line, true), line) << width;  // every sequence whole
  }
  // The setting outlives this test, so it is put back for those that run after it. The checks
  // above do not end the test early, so this line is reached.
  ShowUtf8(false);
}

}  // namespace
}  // namespace xov::fetch
