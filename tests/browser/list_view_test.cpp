// The list view: moves, paging, scrolling, the letter jump, Enter on files
// and directories, leaving and quitting, what a key redraws, and a change
// of the terminal's height.
#include "browser/list_view.h"

#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

// Runs the list view from key scripts and judges it by the recorded frames, the count of screen
// updates, the bells and the picks handed to the append step. Keys and resizes are queued before
// Browse, and a test then compares frames by index to see what a single key changed. The list
// fills the rows above the status line, 24 of them on a 25-row screen, and most expected positions
// follow from that height. Changing the page step, the scrolling or the number of redraws will
// show up here as shifted names or counts.
class ListViewTest : public BrowserTest {
 protected:
  // The height is a parameter so that a derived fixture can start on a shorter screen.
  explicit ListViewTest(int rows = 25) : BrowserTest(rows) {}
  // The screen's state as the user sees it after the script: bar row, the
  // name on the top row, and the position text.
  struct View {
    int bar_row;
    std::string top_name, bar_name, pos;
  };
  // Names are cut to four columns, enough for f000 to f999; a longer one such as "empty" comes out
  // as "empt". With no bar on the screen the row is 0 and bar_name stays empty, as there is no row
  // 0 to read.
  static View Seen(const Frame& f) {
    int bar = f.BarRow();
    return View{bar, Trim(f.Cols(1, 1, 4)), bar ? Trim(f.Cols(bar, 1, 4)) : "",
                Trim(f.Cols(f.rows, 7, 13))};
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Rows (1-based) in which two frames differ.
  static std::vector<int> ChangedRows(const Frame& a, const Frame& b) {
    // A row counts as changed when a character or a colour differs, and is listed once. The loop
    // follows the height of the first frame, so both frames should be equally tall.
    std::vector<int> rows;
    for (int y = 1; y <= a.rows; ++y)
      for (int x = 1; x <= ScrCols(); ++x)
        if (a.Chr(x, y) != b.Chr(x, y) || a.Attr(x, y) != b.Attr(x, y)) {
          rows.push_back(y);
          break;
        }
    return rows;
  }
  const Frame& Last() { return screen.frames().back(); }
};

TEST_F(ListViewTest, FirstDrawShowsEntriesBarStatusAndBlanksTheRest) {
  root.AddDir("sub", "a directory");
  // Lies inside sub, so it must not be counted: one directory and nine files give 1/10.
  root.DirF()->AddFile("inner", "", 1);
  AddNumberedFiles(root, 9);
  Browse();
  const Frame& f = screen.frames().at(0);
  EXPECT_EQ(f.Cols(1, 1, 3), "sub");
  EXPECT_EQ(f.Attr(1, 1), 0x71);
  EXPECT_EQ(f.Cols(2, 1, 4), "f000");
  EXPECT_EQ(f.Attr(1, 2), 0x17);
  EXPECT_EQ(f.Cols(10, 1, 4), "f008");
  for (int y = 11; y <= 24; ++y) {
    EXPECT_EQ(f.Row(y), std::string(80, ' ')) << y;
    // Blank rows keep the blue background; a row that was never painted would fail here.
    EXPECT_EQ(f.Attr(40, y) >> 4, 1) << y;
  }
  EXPECT_EQ(f.Cols(25, 1, 13), " Pos: 1/10   ");
  EXPECT_EQ(f.Cols(25, 22, 26), "Root ");
}

// A page move steps 23 entries, one less than the 24 rows, so that one entry stays in view: PgDn
// twice goes from 0 to 23 to 46, with f023 now on top. Moves stop at the ends, as in "PgDn near
// the end", where 97 + 23 becomes 99 and the top is 100 - 24 = 76. Up from row 1 and Down from row
// 24 scroll by a single row.
TEST_F(ListViewTest, KeysMoveTheBarAndScrollOnlyAsFarAsNeeded) {
  struct Case {
    const char* what;
    int entries;
    std::vector<uint8_t> keys;  // scan codes
    View seen;
  } cases[] = {
      {"End on 30", 30, {EndK}, {24, "f006", "f029", "30/30"}},
      {"End, Home", 30, {EndK, Home}, {1, "f000", "f000", "1/30"}},
      {"PgDn", 100, {PgDn}, {24, "f000", "f023", "24/100"}},
      {"PgDn twice", 100, {PgDn, PgDn}, {24, "f023", "f046", "47/100"}},
      {"PgDn twice, PgUp", 100, {PgDn, PgDn, PgUp}, {1, "f023", "f023", "24/100"}},
      {"PgUp near the top", 100, {Down, Down, PgUp}, {1, "f000", "f000", "1/100"}},
      {"PgDn near the end", 100, {EndK, Up, Up, PgDn}, {24, "f076", "f099", "100/100"}},
      {"Down from row 24", 30, {PgDn, Down}, {24, "f001", "f024", "25/30"}},
      {"Up from row 1", 30, {EndK, PgUp, Up}, {1, "f005", "f005", "6/30"}},
      {"Up on the first", 30, {Up}, {1, "f000", "f000", "1/30"}},
      {"Down on the last", 30, {EndK, Down}, {24, "f006", "f029", "30/30"}},
      {"unbound keys", 30, {Del, 0x3C, 0x10}, {1, "f000", "f000", "1/30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddNumberedFiles(root, c.entries);
    for (uint8_t k : c.keys) screen.Press(k);
    Browse();
    View v = Seen(Last());
    EXPECT_EQ(v.bar_row, c.seen.bar_row);
    EXPECT_EQ(v.top_name, c.seen.top_name);
    EXPECT_EQ(v.bar_name, c.seen.bar_name);
    EXPECT_EQ(v.pos, c.seen.pos);
  }
}

// The two rows are the one the bar left and the one it reached; row 25 changes for the position.
TEST_F(ListViewTest, AMoveWithinThePageRedrawsTwoRowsAndThePositionOnly) {
  AddNumberedFiles(root, 30);
  screen.Press(Down);
  screen.Press(Down);
  Browse();
  const auto& fr = screen.frames();
  ASSERT_EQ(fr.size(), 3u);
  EXPECT_EQ(ChangedRows(fr[0], fr[1]), (std::vector<int>{1, 2, 25}));
  EXPECT_EQ(ChangedRows(fr[1], fr[2]), (std::vector<int>{2, 3, 25}));
  EXPECT_EQ(fr[1].Cols(25, 1, 6), fr[2].Cols(25, 1, 6));
  // Together with the check above, this limits the change in the status line to columns 7 to 13.
  EXPECT_EQ(fr[1].Cols(25, 14, 80), fr[2].Cols(25, 14, 80));
}

TEST_F(ListViewTest, KeysThatMoveNothingShowNothing) {
  root.AddDir("sub", "");
  AddNumberedFiles(root, 2);
  screen.Press(Up);       // on the first entry
  screen.Type("\b\b\b");  // Backspace in the root
  screen.Type("q");       // no entry starts with it
  screen.Press(Del);      // nothing to unpick on a directory: only the bell
  screen.Press(EndK);
  screen.Press(Down);  // on the last entry
  screen.Press(PgDn);
  Browse();
  // frames[k] is the screen as key k is read, so key k's effect shows in k + 1.
  const auto& fr = screen.frames();
  ASSERT_EQ(fr.size(), 10u) << "Backspace in the root does not leave";
  // The count of screen updates is compared, not just the image, so redrawing an identical screen
  // would fail too.
  for (size_t k = 1; k <= 6; ++k) EXPECT_EQ(fr[k].shows, fr[0].shows) << k;
  EXPECT_GT(fr[7].shows, fr[6].shows) << "End moved the bar";
  EXPECT_EQ(fr[8].shows, fr[7].shows);
  EXPECT_EQ(fr[9].shows, fr[8].shows);
  EXPECT_EQ(fr[9].bells, 1) << "Delete's";
}

// The search starts after the bar and ignores case. From alpha, successive b's reach Beta, bravo
// and beta9, and the fourth wraps round to Beta. The empty name between Beta and Charlie has no
// first character to compare and is passed over.
TEST_F(ListViewTest, LetterJumpFindsTheNextNameWithThatFirstCharacter) {
  struct Case {
    const char* what;
    std::string typed;
    std::string bar_name;
  } cases[] = {
      {"nearer of two cases", "b", "Beta"},
      {"again, the next one", "bb", "bravo"},
      {"wrapping past the end", "bbb", "beta9"},
      {"wrapping to the start", "bbbb", "Beta"},
      {"a digit", "2", "2nd"},
      {"punctuation", "_", "_x"},
      {"no match stays", "z", "alpha"},
      {"only the own entry stays", "a", "alpha"},
      {"Tab finds nothing", "\t", "alpha"},
      {"capital typed", "C", "Charlie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddFiles(root, {"alpha", "Beta", "", "Charlie", "bravo", "2nd", "_x", "beta9"});
    screen.Type(c.typed);
    Browse();
    const Frame& f = Last();
    ASSERT_NE(f.BarRow(), 0);
    EXPECT_EQ(Trim(f.Cols(f.BarRow(), 1, 8)), c.bar_name);
  }
}

// An empty name shows as blanks, yet a typed space must not match it, and neither must a control
// character.
TEST_F(ListViewTest, EmptyNameIsNeverChosenByTheLetterJump) {
  AddFiles(root, {"", "x1", ""});
  screen.Type(" \x01");
  Browse();
  EXPECT_EQ(Last().BarRow(), 1);
  // An unchanged count means that the keys caused no redraw at all.
  EXPECT_EQ(Last().shows, screen.frames()[0].shows);
}

// On the last entry the bar has nowhere to go, so a second Enter picks the same file again and
// appended holds /f029 twice.
TEST_F(ListViewTest, EnterOnAFileFlashesAppendsAndMovesTheBarOn) {
  AddNumberedFiles(root, 30);
  screen.Type("\r");  // f000, bar to f001
  screen.Press(EndK);
  screen.Type("\r\r");  // the last file, twice: the bar stays
  Browse();
  EXPECT_EQ(appended, (std::vector<std::string>{"/f000", "/f029", "/f029"}));
  EXPECT_EQ(Seen(screen.frames()[1]).bar_name, "f001");
  EXPECT_EQ(Seen(Last()).bar_name, "f029");
  EXPECT_EQ(Last().BarRow(), 24);
  EXPECT_EQ(Last().Attr(1, 24), 0x71) << "the bar is drawn again over the flash";
  // Keys already queued end the wait at once; only the last pick waits.
  EXPECT_EQ(screen.sleeps(), 15);
}

TEST_F(ListViewTest, APickIsWrittenBeforeItsFlashSoASignalDuringTheFlashKeepsIt) {
  // A terminating signal arrives as the flash waits.
  class SignalInFlash : public RecordingScreen {
   public:
    void Sleep(int) override { throw Interrupted{15}; }
  } signalled;
  // Takes the place of the fixture's own screen, so the keys must be typed into this one.
  AttachPlatform(signalled);
  AddNumberedFiles(root, 3);
  signalled.Type("\r");
  // The exception passes out through Browse, so nothing after the flash runs; the pick is in
  // appended because it was written before the wait.
  EXPECT_THROW(Browse(), Interrupted);
  EXPECT_EQ(appended, (std::vector<std::string>{"/f000"}));
  EXPECT_EQ(signalled.Now().Attr(1, 1), 0x7C) << "the flash was shown all the same";
}

// PgDn puts the bar on f023 in row 24. Moving on to f024 then needs one line of scrolling, which
// makes f001 the top row.
TEST_F(ListViewTest, EnterOnTheFileOnRow24ScrollsByOneRow) {
  AddNumberedFiles(root, 30);
  screen.Press(PgDn);
  screen.Type("\r");
  Browse();
  View v = Seen(Last());
  EXPECT_EQ(appended, (std::vector<std::string>{"/f023"}));
  EXPECT_EQ(v.top_name, "f001");
  EXPECT_EQ(v.bar_name, "f024");
  EXPECT_EQ(v.bar_row, 24);
}

// Three directories and 30 files make 33 entries in the root, with src as the third. Eleven keys
// give twelve frames, and the numbers in the key comments are the indexes of the frames taken as
// those keys are read.
TEST_F(ListViewTest, SubdirectoriesNestAndTheParentComesBackAsItWas) {
  root.AddDir("docs", "documents");
  root.AddDir("empty", "nothing here");
  root.AddDir("src", "sources");
  tree::DirP src = root.FindDir("src");
  src->AddDir("lib", "");
  src->FindDir("lib")->AddFile("deep.c", "", 1);
  AddNumberedFiles(*src, 3);
  AddNumberedFiles(root, 30);
  screen.Press(EndK);
  screen.Press(Home);
  screen.Press(Down);
  screen.Press(Down);
  screen.Type("\r");   // 4: into /src
  screen.Press(Down);  // 5
  screen.Type("\r");   // 6: /src/f000 appended, bar to f001
  screen.Type("\b");   // 7: back to the root
  screen.Press(Up);    // 8
  screen.Type("\r");   // 9: the empty directory
  screen.Type("\r");   // 10: once more
  Browse();
  const auto& fr = screen.frames();
  ASSERT_EQ(fr.size(), 12u);
  EXPECT_EQ(fr[5].Cols(25, 22, 26), "/src ");
  EXPECT_EQ(fr[5].Cols(1, 1, 3), "lib");
  // The one subdirectory lib and the three numbered files.
  EXPECT_EQ(fr[5].Cols(25, 7, 13), "1/4    ");
  EXPECT_EQ(Seen(fr[7]).bar_name, "f001");
  EXPECT_EQ(appended, (std::vector<std::string>{"/src/f000"}));
  // Back in the root: its own path, the bar on src as before.
  EXPECT_EQ(fr[8].Cols(25, 22, 26), "Root ");
  EXPECT_EQ(Seen(fr[8]).bar_name, "src");
  EXPECT_EQ(fr[8].Cols(25, 7, 13), "3/33   ");
  // The empty directory: one bell each time, the parent unchanged.
  EXPECT_EQ(fr[10].bells, 1);
  EXPECT_EQ(fr[11].bells, 2);
  // An empty directory is never entered, so two attempts leave the image as it was before the
  // first.
  EXPECT_EQ(fr[11].image, fr[9].image);
  EXPECT_EQ(Seen(fr[11]).bar_name, "empt");
}

// Right differs from Enter on a file: it neither picks it nor moves the bar, so appended stays
// empty.
TEST_F(ListViewTest, RightOpensADirectoryOnlyAndLeftLeavesAsBackspaceDoes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;  // scan codes
    std::string path, bar_name;
    std::vector<std::string> appended;
  } cases[] = {
      {"Right on a directory", {Right}, "/sub ", "in1", {}},
      {"Right on a file does nothing", {Down, Right}, "Root ", "f000", {}},
      {"Right, Down, Left: back with the bar where it was",
       {Right, Down, Left},
       "Root ",
       "sub",
       {}},
      {"Left in the root does nothing", {Down, Left}, "Root ", "f000", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    root.AddDir("sub", "");
    AddFiles(*root.DirF(), {"in1", "in2"});
    AddNumberedFiles(root, 3);
    for (uint8_t k : c.keys) screen.Press(k);
    Browse();
    EXPECT_EQ(Last().Cols(25, 22, 26), c.path);
    EXPECT_EQ(Seen(Last()).bar_name, c.bar_name);
    EXPECT_EQ(appended, c.appended);
  }
}

// Two Enters open /a and /a/b, so three levels are active when Esc is read. Each has to end
// without redrawing its list, as it would when Backspace returns to it.
TEST_F(ListViewTest, EscInANestedDirectoryEndsEveryLevelWithoutDrawing) {
  root.AddDir("a", "");
  root.FindDir("a")->AddDir("b", "");
  root.FindDir("a/b")->AddFile("x", "", 1);
  AddNumberedFiles(root, 2);
  screen.Type("\r\r\x1b");
  screen.Type("zzz");  // never read
  Browse();
  EXPECT_TRUE(Quit);
  const auto& fr = screen.frames();
  ASSERT_EQ(fr.size(), 3u);
  EXPECT_EQ(fr[2].Cols(25, 22, 25), "/a/b");
  EXPECT_EQ(screen.shows(), fr[2].shows) << "nothing drawn after Esc";
  // Compares the image in memory as well, since drawing into it without showing it would not raise
  // the count.
  EXPECT_EQ(ScrBuf, fr[2].image) << "nothing redrawn into the image either";
  EXPECT_FALSE(screen.ScriptDone());
}

TEST_F(ListViewTest, EmptyRootOnlyBeeps) {
  Browse();
  EXPECT_EQ(screen.bells(), 1);
  // A frame is recorded when a key is read, so no frames means that the view ended before asking
  // for one.
  EXPECT_TRUE(screen.frames().empty());
}

// "1200/1200" is nine characters and does not fit the seven columns from 7 to 13. It keeps its
// right end at column 13 and displaces the "Pos:" label, which returns with the shorter "1/1200".
TEST_F(ListViewTest, ALargeDirectoryCountsPastTheOldLimits) {
  AddNumberedFiles(root, 1200);
  screen.Press(EndK);
  // From the last entry the jump wraps round to f000.
  screen.Type("f");
  Browse();
  const auto& fr = screen.frames();
  EXPECT_EQ(fr[1].Cols(25, 1, 14), "    1200/1200 ");
  EXPECT_EQ(fr[1].Cols(24, 1, 5), "f1199");
  EXPECT_EQ(Seen(fr[2]).bar_name, "f000");
  EXPECT_EQ(fr[2].Cols(25, 1, 14), " Pos: 1/1200  ");
}

// Thousands of entries, subdirectories first: the view walks the tree's
// lists as it goes, so far moves, moves back, wrapping searches and a
// change of order must all land where the whole list says.
TEST_F(ListViewTest, EveryMoveInAHugeDirectoryLandsOnItsEntry) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;
    std::string pos, bar_name;
  } cases[] = {
      {"End", {KeyStroke::Ext(EndK)}, "3003/3003", "f2999"},
      {"End, PgUp, Up",
       {KeyStroke::Ext(EndK), KeyStroke::Ext(PgUp), KeyStroke::Ext(Up)},
       "2979/3003",
       "f2975"},
      {"End, Home, Down",
       {KeyStroke::Ext(EndK), KeyStroke::Ext(Home), KeyStroke::Ext(Down)},
       "2/3003",
       "d1"},
      {"letter jump wraps to the directories",
       {KeyStroke::Ext(EndK), KeyStroke::Chr('d')},
       "1/3003",
       "d0"},
      {"search far on",
       {KeyStroke::Ext(AltS), KeyStroke::Chr('2'), KeyStroke::Chr('5'), KeyStroke::Chr('0'),
        KeyStroke::Chr('1'), KeyStroke::Chr(Enter)},
       "2505/3003",
       "f2501"},
      {"search wraps to the start",
       {KeyStroke::Ext(EndK), KeyStroke::Ext(AltS), KeyStroke::Chr('0'), KeyStroke::Chr('0'),
        KeyStroke::Chr('1'), KeyStroke::Chr(Enter)},
       "5/3003",
       "f001"},
      {"the empty string finds a directory without a description",
       {KeyStroke::Ext(PgDn), KeyStroke::Ext(AltS), KeyStroke::Chr(Enter)},
       "1/3003",
       "d0"},
      {"round the orders back to the index's",
       {KeyStroke::Ext(EndK), KeyStroke::Ext(Up), KeyStroke::Ext(AltO), KeyStroke::Ext(AltO),
        KeyStroke::Ext(AltO), KeyStroke::Ext(Del)},
       "3002/3003",
       "f2998"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    for (const char* d : {"d0", "d1", "d2"}) root.AddDir(d, "");
    AddNumberedFiles(root, 3000);
    for (KeyStroke k : c.keys) screen.Push(k);
    Browse();
    const Frame& f = Last();
    ASSERT_NE(f.BarRow(), 0);
    std::string field = Trim(f.Cols(25, 1, 14));
    // Keeps what follows the last blank, so the text reads the same whether or not the "Pos:"
    // label is there.
    field = field.substr(field.find_last_of(' ') + 1);
    EXPECT_EQ(field, c.pos);
    EXPECT_EQ(Trim(f.Cols(f.BarRow(), 1, 6)), c.bar_name);
  }
}

// The window covers columns 16 to 65 and rows 10 to 13, and both text lines are padded to its 50
// columns. The failure does not hold the bar back: it moves on to f001 as after a successful pick.
TEST_F(ListViewTest, AFailedAppendIsToldUntilAKeyThenBrowsingGoesOn) {
  AddNumberedFiles(root, 30);
  append_failure = "No space left on device";
  screen.Type("\r");
  screen.Press(Down);  // closes the window
  screen.Press(Down);
  Browse();
  const auto& fr = screen.frames();
  ASSERT_EQ(fr.size(), 4u);
  // The screen as the closing key is read, with the window still open.
  const Frame& w = fr[1];
  EXPECT_EQ(w.bells, 1);
  EXPECT_EQ(w.Cols(11, 16, 65), "  Could not write to FILES.GET:" + std::string(19, ' '));
  EXPECT_EQ(w.Cols(12, 16, 65), "  No space left on device" + std::string(25, ' '));
  EXPECT_EQ(w.Attr(16, 10), 0x5F);
  EXPECT_EQ(w.Attr(65, 13), 0x5F);
  EXPECT_EQ(w.Attr(66, 11) >> 4, 0) << "shadow";
  EXPECT_EQ(w.Attr(40, 14) >> 4, 0) << "shadow";
  EXPECT_EQ(w.Attr(1, 1), 0x7C) << "the flash stays under the window";
  // Closed: rows restored, the bar moved on from the picked file.
  const Frame& after = fr[2];
  EXPECT_EQ(after.Cols(11, 1, 4), "f010");
  EXPECT_EQ(after.Cols(14, 1, 4), "f013");
  // Row 14 lay under the shadow, so its blue background proves that the shadow was cleared along
  // with the window.
  EXPECT_EQ(after.Attr(60, 14) >> 4, 1);
  EXPECT_EQ(Seen(after).bar_name, "f001");
  EXPECT_EQ(Seen(fr[3]).bar_name, "f002") << "the closing key did nothing else";
  // One Enter, one attempt: the failed append is not tried again.
  EXPECT_EQ(appended.size(), 1u);
}

// A resize takes a place in the script like a key, so five steps give six frames. Going from 25 to
// 24 rows leaves 23 for the list: the bar on f023 would fall off the bottom, so the top moves from
// f000 to f001.
TEST_F(ListViewTest, ResizeRedrawsAtOnceKeepingTheBarOnScreen) {
  AddNumberedFiles(root, 60);
  screen.Press(PgDn);  // bar f023 on row 24
  screen.Resize(24);
  screen.Press(PgDn);
  screen.Resize(43);
  screen.Press(Down);
  Browse();
  const auto& fr = screen.frames();
  ASSERT_EQ(fr.size(), 6u);
  const Frame& small = fr[2];
  ASSERT_EQ(small.rows, 24);
  EXPECT_EQ(Seen(small).bar_name, "f023");
  EXPECT_EQ(small.BarRow(), 23);
  EXPECT_EQ(Trim(small.Cols(1, 1, 4)), "f001");
  EXPECT_EQ(small.Cols(24, 1, 14), " Pos: 24/60   ");
  EXPECT_EQ(small.Chr(15, 24), 179);
  EXPECT_EQ(small.Cols(24, 22, 26), "Root ");
  // The page step follows the height: 22 rows at 24.
  EXPECT_EQ(Seen(fr[3]).bar_name, "f045");
  EXPECT_EQ(Trim(fr[3].Cols(1, 1, 4)), "f023");
  const Frame& big = fr[4];
  ASSERT_EQ(big.rows, 43);
  // Keeping f023 on top would leave 37 entries for 42 rows, so the list is pulled down until its
  // end meets the last row.
  EXPECT_EQ(Trim(big.Cols(1, 1, 4)), "f018") << "every row filled: 60 - 42";
  EXPECT_EQ(Seen(big).bar_name, "f045");
  EXPECT_EQ(big.Cols(43, 1, 14), " Pos: 46/60   ");
  EXPECT_EQ(big.Chr(15, 43), 179);
  EXPECT_EQ(big.Cols(43, 16, 20), " Dir:");
  // Row 25 shows entry 18 + 24 = 42.
  EXPECT_EQ(big.Cols(25, 1, 4), "f042") << "the old status row holds an entry";
  EXPECT_EQ(big.Cols(42, 1, 4), "f059");
  EXPECT_EQ(Seen(fr[5]).bar_name, "f046");
}

// The cursor counts as hidden by standing in the bottom right corner. When the height changes that
// corner moves, so the cursor has to be placed anew, also when a help window is open at the time.
TEST_F(ListViewTest, AResizeParksTheCursorOnTheNewBottomRow) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> before;  // keys before the resize
    int rows;
  } cases[] = {
      {"taller, in the list", {}, 43},
      {"taller, in the help window", {KeyStroke::Chr('?')}, 43},
      {"shorter, in the list", {}, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddNumberedFiles(root, 60);
    console::HideCursor();  // as the program starts
    for (KeyStroke k : c.before) screen.Push(k);
    screen.Resize(c.rows);
    Browse();
    const Frame& f = Last();
    ASSERT_EQ(f.rows, c.rows);
    EXPECT_EQ(f.cursor_col, 80);
    EXPECT_EQ(f.cursor_row, c.rows) << "not over a list row";
  }
}

// Starts at 24 rows, so the layout is tested from the first draw and not as the result of a
// resize.
class ListView24Test : public ListViewTest {
 protected:
  ListView24Test() : ListViewTest(24) {}
};

// With 23 list rows the page step is 22: the bar goes from f000 to f022 and then to f044, which
// puts f022 on top. The final Down scrolls by one, to f023.
TEST_F(ListView24Test, At24RowsTheListHas23RowsAndTheStatusLineIsRow24) {
  AddNumberedFiles(root, 50);
  screen.Press(PgDn);
  screen.Press(PgDn);
  screen.Press(Down);
  Browse();
  const auto& fr = screen.frames();
  ASSERT_EQ(fr[0].rows, 24);
  EXPECT_EQ(fr[0].Cols(24, 1, 14), " Pos: 1/50    ");
  EXPECT_EQ(fr[0].Chr(15, 24), 179);
  EXPECT_EQ(fr[0].Cols(23, 1, 4), "f022");
  EXPECT_EQ(Seen(fr[1]).bar_name, "f022");
  EXPECT_EQ(fr[1].BarRow(), 23);
  EXPECT_EQ(Seen(fr[2]).bar_name, "f044");
  EXPECT_EQ(Trim(fr[2].Cols(1, 1, 4)), "f022");
  EXPECT_EQ(Trim(fr[3].Cols(1, 1, 4)), "f023");
}

}  // namespace
}  // namespace xov::browser::testing
