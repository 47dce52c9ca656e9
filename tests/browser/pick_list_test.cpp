// The pick list: its rows, title and total, moving and scrolling in it,
// Delete, Enter to the file's directory, closing with the list as it was.
#include "browser/pick_list_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "browser/marks.h"
#include "browser/picks.h"
#include "browser/session.h"
#include "browser_fixture.h"
#include "console/encoding.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

// Checks the pick list window by scripting keys, running a session and reading the frames it
// leaves. Frame 0 is the screen before the first key, and each scripted key or resize adds one, so
// the window opened by a first key stands in frame 1. The fixture stands in for the selection
// file: the window reads its rows through one callback and unpicks through the other, and both
// work on the fixture's own list. Keys must be queued before the session runs.
TEST(PickListText, SizesAndTitles) {
  // From KB up there is one decimal. The last byte before a megabyte is 1023.999 KB, which would
  // round to "1024.0 KB", so it has to move on to "1.0 MB". Past TB the number just grows.
  const struct {
    uint64_t bytes;
    const char* text;
  } sizes[] = {{0, "0 B"},
               {1023, "1023 B"},
               {1024, "1.0 KB"},
               {1536, "1.5 KB"},
               {1048575, "1.0 MB"},
               {36175872, "34.5 MB"},
               {uint64_t{5} << 30, "5.0 GB"},
               {uint64_t{3} << 40, "3.0 TB"},
               {uint64_t{3000} << 40, "3000.0 TB"}};
  for (const auto& s : sizes) EXPECT_EQ(SizeText(s.bytes), s.text) << s.bytes;
  // 36175872 is 34.5 times 1048576. The third argument counts the picks without a size; at 0 that
  // part of the title is left out.
  EXPECT_EQ(PickListTitle(12, 36175872, 0), "12 picks, 34.5 MB");
  EXPECT_EQ(PickListTitle(1, 100, 0), "1 pick, 100 B");
  EXPECT_EQ(PickListTitle(0, 0, 0), "0 picks, 0 B");
  EXPECT_EQ(PickListTitle(3, 2048, 1), "3 picks, 2.0 KB, 1 size unknown");
  EXPECT_EQ(PickListTitle(3, 0, 3), "3 picks, 0 B, 3 sizes unknown");
}

// A tree with files in the root and in sub/, and picks kept here as the
// selection file would keep them.
class PickListTest : public BrowserTest {
 protected:
  // The tree is filled only after the base fixture is set up. An empty string from a callback
  // means success, other text is the error to show. The last argument is the server directory that
  // the tree's root stands for, so "/pub/top.txt" is top.txt in the root.
  void SetUp() override {
    BrowserTest::SetUp();
    InstallPickStore(
        [this](std::string_view path) {
          // A failure returns before either list is touched, so the pick is still there when the
          // window draws again.
          if (!unpick_failure.empty()) return unpick_failure;
          unpicked.emplace_back(path);
          picks.erase(std::remove(picks.begin(), picks.end(), std::string(path)), picks.end());
          return std::string();
        },
        [this](std::vector<std::string>& paths) {
          paths = picks;
          return std::string();
        },
        "/pub");
    root.AddDir("sub", "a directory");
    root.DirF()->AddFile("deep.zip", "", 3 * 1024 * 1024);
    root.DirF()->AddFile("deeper.zip", "", 512);
    root.AddFile("top.txt", "", 1536);
  }
  // The callbacks hold a pointer to this fixture, so they are taken out before it goes away.
  void TearDown() override {
    ResetPickStore();
    BrowserTest::TearDown();
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // Full server paths, shown in the window in this order.
  std::vector<std::string> picks;
  // The paths unpicked with success, in the order the window asked.
  std::vector<std::string> unpicked;
  // When not empty, each unpick fails with this text.
  std::string unpick_failure;
};

// gone.zip is not in the tree, so its size is unknown and adds nothing to the total: 3 MB and 1536
// bytes still read as 3.0 MB. The title is centred: 31 characters in 80 columns leave 24 blanks
// before it.
TEST_F(PickListTest, RowsTitleAndTotal) {
  picks = {"/pub/sub/deep.zip", "/pub/gone.zip", "/pub/top.txt"};
  screen.Press(AltP);
  Browse();
  const Frame& f = screen.frames().at(1);
  EXPECT_EQ(Trim(f.Row(1)), std::string(24, ' ') + "3 picks, 3.0 MB, 1 size unknown");
  // Two blanks, 17 characters of path, 53 blanks, 6 of size and two blanks make the 80 columns.
  EXPECT_EQ(f.Row(2), "  /pub/sub/deep.zip" + std::string(53, ' ') + "3.0 MB  ");
  EXPECT_EQ(f.Row(3), "  /pub/gone.zip" + std::string(56, ' ') + "unknown  ");
  EXPECT_EQ(f.Row(4), "  /pub/top.txt" + std::string(58, ' ') + "1.5 KB  ");
  EXPECT_EQ(f.Attr(1, 2), 0x71) << "the bar on the first pick";
  EXPECT_EQ(f.Attr(1, 3), 0x5F);
  EXPECT_EQ(Trim(f.Row(5)), "");
  EXPECT_EQ(Trim(f.Row(24)), "  Del: unpick    Enter: show the file    Esc, Alt-P: close");
  EXPECT_EQ(f.Cols(25, 2, 5), "Pos:") << "the status line stays";
}

// A listing's disc images of 2 GiB and more count whole, in their rows and
// in the total.
TEST_F(PickListTest, SizesOfTwoGibAndMore) {
  // 2 GiB is 2147483648, one more than a signed 32-bit number holds, so a narrower type anywhere
  // on the way would spoil the row or the total.
  root.AddFile("two.img", "", int64_t{2} << 30);
  root.AddFile("five.iso", "", int64_t{5} << 30);
  picks = {"/pub/two.img", "/pub/five.iso", "/pub/top.txt"};
  screen.Press(AltP);
  Browse();
  const Frame& f = screen.frames().at(1);
  EXPECT_EQ(Trim(f.Row(1)), std::string(32, ' ') + "3 picks, 7.0 GB");
  EXPECT_EQ(f.Cols(2, 70, 80), "   2.0 GB  ");
  EXPECT_EQ(f.Cols(3, 70, 80), "   5.0 GB  ");
}

// The path has 101 characters and its field 66 columns, 3 to 68. It shows "..." and the last 63
// characters, so the file's name stays readable and the size keeps its place.
TEST_F(PickListTest, ALongPathShowsItsEnd) {
  const std::string deep = "/pub/" + std::string(90, 'd') + "/x.zip";
  picks = {deep};
  screen.Press(F9);
  Browse();
  const Frame& f = screen.frames().at(1);
  EXPECT_EQ(f.Cols(2, 1, 5), "  ...");
  EXPECT_EQ(f.Cols(2, 63, 68), "/x.zip");
  EXPECT_EQ(Trim(f.Cols(2, 69, 80)), "   unknown");
}

// A path of the index's text is laid out in its encoding: in UTF-8 view
// "é" takes one column, and the size stays in its place.
TEST_F(PickListTest, PathsAreShownInTheViewsEncoding) {
  picks = {"/pub/caf\xc3\xa9.txt"};
  SetViewEncoding(Encoding::Utf8);
  screen.Press(AltP);
  Browse();
  SetViewEncoding(Encoding::Cp437);
  const Frame& f = screen.frames().at(1);
  // The two bytes of "é" become the single code page 437 byte 0x82 in the image. Counting bytes
  // instead of cells would push ".txt" and the size one column out of place.
  EXPECT_EQ(f.Cols(2, 3, 11), "/pub/caf\x82");
  EXPECT_EQ(f.Cols(2, 12, 15), ".txt");
  EXPECT_EQ(f.Cols(2, 72, 80), "unknown  ");
}

// Rows 2 to 23 hold 22 picks, so with 40 the last possible top is number 18, p118. A page moves
// the bar by 21: PgDn goes from p100 to p121, a second one would reach 142 and stops at p139, and
// PgUp from there lands on p118.
TEST_F(PickListTest, KeysMoveAndScroll) {
  for (int i = 0; i < 40; ++i) picks.push_back("/pub/p" + std::to_string(100 + i));
  const struct {
    const char* what;
    std::vector<uint8_t> keys;
    int bar_row;
    std::string bar_text, top_text;
  } cases[] = {
      {"Down", {Down}, 3, "/pub/p101", "/pub/p100"},
      {"Up at the top", {Up}, 2, "/pub/p100", "/pub/p100"},
      {"End", {EndK}, 23, "/pub/p139", "/pub/p118"},
      {"End, Home", {EndK, Home}, 2, "/pub/p100", "/pub/p100"},
      {"PgDn", {PgDn}, 23, "/pub/p121", "/pub/p100"},
      {"PgDn twice", {PgDn, PgDn}, 23, "/pub/p139", "/pub/p118"},
      {"PgDn twice, PgUp", {PgDn, PgDn, PgUp}, 2, "/pub/p118", "/pub/p118"},
      {"Down off the bottom", {PgDn, Down, Down, Down}, 23, "/pub/p124", "/pub/p103"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    picks.clear();
    for (int i = 0; i < 40; ++i) picks.push_back("/pub/p" + std::to_string(100 + i));
    screen.Press(AltP);
    for (uint8_t k : c.keys) screen.Press(k);
    // Frame 0 is the list and frame 1 the opened window, so after PgDn twice the frame to look at
    // is 3.
    Browse();
    // As the window reads the key after the last one.
    const Frame& f = screen.frames().at(1 + c.keys.size());
    // The bar is found by its colour in column 1; 0 means no row had it.
    int bar = 0;
    for (int y = 2; y <= 23; ++y)
      if (f.Attr(1, y) == 0x71) bar = y;
    EXPECT_EQ(bar, c.bar_row);
    EXPECT_EQ(Trim(f.Cols(bar, 3, 40)), c.bar_text);
    EXPECT_EQ(Trim(f.Cols(2, 3, 40)), c.top_text);
  }
}

// A taller screen: the window grows with the list area, the bar's pick
// stays on it, and the status line is drawn again below.
TEST_F(PickListTest, RedrawsOnAChangeOfSize) {
  for (int i = 0; i < 40; ++i) picks.push_back("/pub/p" + std::to_string(100 + i));
  screen.Press(AltP);
  screen.Press(EndK);
  screen.Resize(30);
  screen.Press(Up);
  Browse();
  // Frame 3 follows the resize and comes before Up is handled. Rows 2 to 28 now hold 27 picks, so
  // the top moves back from p118 to p113 (40 less 27) to fill the window with the last pick at its
  // bottom.
  const Frame& f = screen.frames().at(3);
  ASSERT_EQ(f.rows, 30);
  EXPECT_EQ(Trim(f.Row(1)), std::string(24, ' ') + "40 picks, 0 B, 40 sizes unknown");
  EXPECT_EQ(Trim(f.Cols(2, 3, 40)), "/pub/p113");
  EXPECT_EQ(Trim(f.Cols(29, 1, 14)), "  Del: unpick");
  EXPECT_EQ(f.Attr(1, 28), 0x71) << "the bar still on the last pick";
  EXPECT_EQ(Trim(f.Cols(28, 3, 40)), "/pub/p139");
  EXPECT_EQ(f.Cols(30, 2, 5), "Pos:");
}

TEST_F(PickListTest, DeleteUnpicksAndTheTitleFollows) {
  picks = {"/pub/sub/deep.zip", "/pub/top.txt"};
  // Marks the picked files in the tree first, so that there is a mark for the unpick to remove.
  MarkListed(root, picks, "/pub");
  screen.Press(AltP);
  screen.Press(Del);
  screen.Press(Del);
  screen.Press(Del);  // nothing left: the bell
  screen.Type("\x1b");
  Browse();
  const auto& fr = screen.frames();
  EXPECT_EQ(unpicked, (std::vector<std::string>{"/pub/sub/deep.zip", "/pub/top.txt"}));
  // Frame 2 follows the first Del: the row is gone and the total is that of top.txt alone.
  EXPECT_EQ(Trim(fr[2].Row(1)), std::string(33, ' ') + "1 pick, 1.5 KB");
  EXPECT_EQ(Trim(fr[2].Cols(2, 1, 20)), "  /pub/top.txt");
  EXPECT_EQ(Trim(fr[3].Row(2)), "  No picks for this server.");
  EXPECT_EQ(fr[4].bells, 1);
  EXPECT_FALSE(IsMarked(*root.FileF())) << "top.txt lost its mark";
  // Frame 5 is the list after Esc. Row 1 is sub and row 2 top.txt, whose mark stands in column 24.
  EXPECT_EQ(fr[5].Chr(24, 2), ' ') << "and the list shows it";
}

TEST_F(PickListTest, AFailedUnpickIsToldAndThePickStays) {
  picks = {"/pub/top.txt"};
  unpick_failure = "Read-only file system";
  screen.Press(AltP);
  screen.Press(Del);
  screen.Type(" ");  // closes the message
  Browse();
  const auto& fr = screen.frames();
  // Frame 2 shows the message and frame 3 the window once a key has closed it.
  EXPECT_EQ(fr[2].Cols(12, 18, 38), "Read-only file system");
  EXPECT_EQ(Trim(fr[3].Cols(2, 1, 20)), "  /pub/top.txt");
  EXPECT_EQ(Trim(fr[3].Row(1)), std::string(33, ' ') + "1 pick, 1.5 KB");
}

TEST_F(PickListTest, EscAltPAndF9CloseWithTheListAsItWas) {
  picks = {"/pub/top.txt"};
  screen.Press(Down);
  // Down comes first so that the bar is off its starting row, and a close that reset the position
  // would show. The closed list is in frames 3, 5 and 7, each compared with frame 1.
  for (const KeyStroke close : {KeyStroke::Chr(Esc), KeyStroke::Ext(AltP), KeyStroke::Ext(F9)}) {
    screen.Press(AltP);
    screen.Push(close);
  }
  Browse();
  const auto& fr = screen.frames();
  for (size_t k : {3u, 5u, 7u}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(fr[k].image, fr[1].image);
  }
  // One starting frame and seven keys; had Esc also ended the session, the later keys would have
  // left no frames.
  EXPECT_EQ(fr.size(), 8u) << "Esc closed the window only";
}

TEST_F(PickListTest, EnterShowsTheFileInItsDirectoryAndBackspaceComesBack) {
  picks = {"/pub/gone.zip", "/pub/sub/deeper.zip", "/pub/top.txt"};
  screen.Press(AltP);
  screen.Type("\r");  // on a path of no entry: the bell, the window stays
  screen.Press(Down);
  screen.Type("\r");
  screen.Type("\b");
  screen.Press(AltP);
  screen.Press(EndK);
  screen.Type("\r");  // top.txt, in the root shown: the bar goes there
  Browse();
  const auto& fr = screen.frames();
  // Frame 2 follows Enter on gone.zip, frame 4 Enter on deeper.zip, and frame 5 Backspace.
  EXPECT_EQ(fr[2].bells, 1);
  const Frame& there = fr[4];
  EXPECT_EQ(there.Cols(25, 22, 25), "/sub");
  EXPECT_EQ(there.BarRow(), 2);
  EXPECT_EQ(there.Cols(2, 1, 10), "deeper.zip");
  EXPECT_EQ(fr[5].Cols(25, 22, 25), "Root") << "Backspace goes back";
  EXPECT_EQ(fr.back().Cols(fr.back().BarRow(), 1, 7), "top.txt");
  // The root has two entries, sub and top.txt, so the bar is on the second.
  EXPECT_EQ(fr.back().Cols(25, 7, 9), "2/2");
}

}  // namespace
}  // namespace xov::browser::testing
