// The search prompt's window and edit rules, and where a search leaves the
// bar.
#include "browser/search_window.h"

#include "browser/session.h"

#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

// Runs the browser on a scripted key sequence and checks what it drew at each read. Keys have to
// be queued before Browse, which returns once the script runs out and its closing Esc has been
// taken; a frame is recorded as each key is read, so frame n shows the effect of the n keys before
// it. The helpers read the prompt's field on row 11 and the name under the bar from such a frame.
// Tests with several cases call Restart before each, so that bells, entries and frames start
// afresh.
class SearchWindowTest : public BrowserTest {
 protected:
  std::string Field(const Frame& f) { return f.Cols(11, 30, 57); }
  std::string BarName(const Frame& f) {
    std::string s = f.Cols(f.BarRow(), 1, 6);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  const Frame& Last() { return screen.frames().back(); }
};

TEST_F(SearchWindowTest, WindowCellsColoursAndCursor) {
  AddNumberedFiles(root, 30);
  screen.Press(AltS);
  screen.Type("ab");
  Browse();
  const Frame& f = screen.frames().at(3);  // as Esc, the script's end, is read
  EXPECT_EQ(f.Cols(10, 20, 59), std::string(40, ' '));
  EXPECT_EQ(f.Cols(11, 20, 29), "  Search: ");
  EXPECT_EQ(Field(f), "ab" + std::string(26, ' '));
  EXPECT_EQ(f.Cols(12, 20, 59), std::string(40, ' '));
  struct Cell {
    int col, row;
    uint8_t attr;
  } cells[] = {{20, 10, 0x5F}, {59, 10, 0x5F}, {20, 11, 0x5F}, {29, 11, 0x5F},
               {30, 11, 0x1F}, {57, 11, 0x1F}, {58, 11, 0x5F}, {59, 12, 0x5F},
               {60, 11, 0x0F}, {61, 12, 0x0F}, {22, 13, 0x0F}, {61, 13, 0x0F}};
  // The shadow sets only the background; the text colour there is left over.
  for (const Cell& c : cells) {
    // An expected background of 0 compares the high half only, so a shadow cell of 0x07 passes
    // where 0x0F is listed; the other cells must match in both halves.
    uint8_t seen = f.Attr(c.col, c.row);
    EXPECT_EQ(c.attr >> 4 == 0 ? seen & 0xF0 : seen, c.attr >> 4 == 0 ? 0 : c.attr)
        << c.col << "," << c.row;
  }
  EXPECT_EQ(f.Cols(13, 1, 4), "f012") << "no shadow at columns 20-21";
  EXPECT_EQ(f.Cols(11, 62, 65), "    ");
  // This reads the live cursor after Browse has returned, not the one stored in a frame.
  EXPECT_EQ(screen.cursor_col(), 80) << "parked again on closing";
}

TEST_F(SearchWindowTest, HardwareCursorStandsAfterTheTypedText) {
  AddNumberedFiles(root, 3);
  screen.Press(AltS);
  screen.Type("abc\b");
  Browse();
  const auto& fr = screen.frames();
  // Five scripted keys, then two Escs from the script's end: one closes the prompt, the next
  // leaves the browser.
  ASSERT_EQ(fr.size(), 7u);
  const int cols[] = {30, 31, 32, 33, 32};  // as 'a', 'b', 'c', Backspace, Esc are read
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(fr[k + 1].cursor_col, cols[k]) << k;
    EXPECT_EQ(fr[k + 1].cursor_row, 11) << k;
  }
  EXPECT_EQ(fr[6].cursor_col, 80) << "parked again on closing";
  EXPECT_EQ(fr[6].cursor_row, 25);
}

// The field has 28 cells but takes 27 characters, so the cursor after a full text still stands
// inside it, at 30 + 27 = 57.
TEST_F(SearchWindowTest, EditRules) {
  const std::string k27 = "abcdefghijklmnopqrstuvwxyz0";
  struct Case {
    const char* what;
    std::vector<console::KeyStroke> keys;  // after Alt-S, before Enter
    std::string stored;
    int bells;
  } cases[] = {
      {"27 then a 28th", {}, k27, 1},
      {"Backspace on empty", {{8, 0}}, "", 1},
      {"Backspace erases", {{'x', 0}, {'y', 0}, {8, 0}}, "x", 0},
      {"Home clears", {{'x', 0}, {'y', 0}, {0, Home}, {'z', 0}}, "z", 0},
      {"Home on empty", {{0, Home}}, "", 0},
      {"arrows, Del, F1, controls ignored",
       {{'q', 0}, {0, Up}, {0, Down}, {0, Del}, {0, F1}, {0, EndK}, {'\t', 0}, {1, 0}, {'r', 0}},
       "qr",
       0},
      {"code page bytes as delivered",
       {{0x82, 0}, {'A', 0}},
       "\x82"
       "A",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddFiles(root, {"one", "two"});
    // An old string makes the empty results meaningful: "" can only come from Enter storing the
    // field, and the field check shows that the prompt opens without the old text.
    SStr = "old";
    screen.Press(AltS);
    // No keys stands for the overflow case: 27 characters fit, and the "!" is refused with one
    // bell.
    if (c.keys.empty()) screen.Type(k27 + "!");
    for (auto k : c.keys) screen.Push(k);
    screen.Type("\r");
    Browse();
    EXPECT_EQ(SStr, c.stored);
    EXPECT_EQ(screen.bells(), c.bells);
    // The last frame belongs to the Esc that quits, so the one before it still has the prompt
    // open.
    const Frame& typed = screen.frames()[screen.frames().size() - 2];  // as Enter is read
    EXPECT_EQ(Field(typed), c.stored + std::string(28 - c.stored.size(), ' '));
    EXPECT_EQ(screen.cursor_col(), 80);
  }
}

// The search starts below the bar, wraps past the end and ignores case. In the Esc case, "e" first
// leads from a to dn1 ("unique"); the abandoned "N" is not stored, so Alt-A looks for "e" again
// and stops at e1 ("has E").
TEST_F(SearchWindowTest, WhereTheBarGoes) {
  struct Case {
    const char* what;
    std::vector<console::KeyStroke> keys;
    std::string bar, sstr;
  } cases[] = {
      {"match below", {{0, AltS}, {'N', 0}, {'\r', 0}}, "dn1", "N"},
      {"Alt-F as Alt-S", {{0, AltF}, {'N', 0}, {'\r', 0}}, "dn1", "N"},
      {"case folded, from after the bar",
       {{0, Down}, {0, Down}, {0, AltS}, {'e', 0}, {'\r', 0}},
       "e2",
       "e"},
      {"wraps", {{0, EndK}, {0, AltS}, {'h', 0}, {'A', 0}, {'s', 0}, {'\r', 0}}, "e1", "hAs"},
      {"no match stays", {{0, AltS}, {'w', 0}, {'\r', 0}}, "a", "w"},
      {"only the bar's own entry stays",
       {{0, Down}, {0, AltS}, {'u', 0}, {'n', 0}, {'\r', 0}},
       "dn1",
       "un"},
      {"Esc keeps the old string, Alt-A uses it",
       {{0, AltS}, {'e', 0}, {'\r', 0}, {0, AltS}, {'N', 0}, {27, 0}, {0, AltA}},
       "e1",
       "e"},
      {"Alt-A before any search: empty text matches the empty description",
       {{0, AltA}},
       "nodesc",
       ""},
      {"Enter on an empty field", {{0, AltS}, {'\r', 0}}, "nodesc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    root.AddFile("a", "first", 1);
    root.AddFile("dn1", "unique", 1);
    root.AddFile("e1", "has E", 1);
    root.AddFile("e2", "has e", 1);
    // The one empty description: an empty search text stops here and passes over the others, so it
    // does not act as a substring found everywhere.
    root.AddFile("nodesc", "", 1);
    for (auto k : c.keys) screen.Push(k);
    Browse();
    EXPECT_EQ(BarName(Last()), c.bar);
    EXPECT_EQ(SStr, c.sstr);
    // A search without a match is silent too; only the bar staying put tells of it.
    EXPECT_EQ(screen.bells(), 0);
  }
}

TEST_F(SearchWindowTest, AMatchOffThePageScrollsThroughTheMoveStep) {
  AddNumberedFiles(root, 60);
  root.AddFile("target", "the one", 1);
  screen.Press(AltS);
  screen.Type("one\r");
  Browse();
  const Frame& f = Last();
  EXPECT_EQ(BarName(f), "target");
  EXPECT_EQ(f.BarRow(), 24);
  // Entry 61 on row 24 puts entry 38 on row 1, and names count from 0, hence f037.
  EXPECT_EQ(f.Cols(1, 1, 4), "f037");
  EXPECT_EQ(f.Cols(25, 7, 13), "61/61  ");
}

TEST_F(SearchWindowTest, ClosingBlanksRowsWithoutEntriesAndRestoresTheOthers) {
  // Short: rows 10-13 hold no entry, 12 entries leave row 13 blank.
  AddNumberedFiles(root, 12);
  screen.Press(AltS);
  screen.Type("\x1b");
  Browse();
  const Frame& shortdir = Last();
  // Row 10 holds the tenth entry, f009, and lay under the window's top row.
  EXPECT_EQ(shortdir.Row(10),
            "f009" + std::string(18, ' ') + "1  desc f009" + std::string(46, ' '));
  EXPECT_EQ(shortdir.Cols(11, 1, 4), "f010");
  EXPECT_EQ(shortdir.Cols(12, 1, 4), "f011");
  EXPECT_EQ(shortdir.Attr(30, 12), 0x17);
  EXPECT_EQ(shortdir.Row(13), std::string(80, ' '));
  // Row 13 held only the shadow, whose background is 0, so blue here shows that the shadow went
  // too. Text colour is not compared, as blanks do not show it.
  EXPECT_EQ(shortdir.Attr(30, 13) >> 4, 1);
  EXPECT_EQ(shortdir.Attr(61, 13) >> 4, 1);

  Restart();
  AddNumberedFiles(root, 50);
  // Paging down twice scrolls the list, so the rows under the window can only be restored right if
  // the current top entry is taken into account.
  screen.Press(PgDn);
  screen.Press(PgDn);
  screen.Press(Up);
  screen.Press(AltS);
  screen.Type("zz\x1b");
  Browse();
  const auto& fr = screen.frames();
  // Frame 3 is taken as Alt-S is read, before the window opens; frame 7 as the final Esc is read,
  // after "z", "z" and Esc.
  const Frame& before = fr[3];
  const Frame& after = fr[7];
  EXPECT_EQ(after.image, before.image) << "same entries on the same rows, bar where it was";
}

TEST_F(SearchWindowTest, AResizeInsideThePromptRedrawsListAndWindow) {
  AddNumberedFiles(root, 40);
  screen.Press(AltS);
  screen.Type("ab");
  // The resize is queued like a key and has a frame of its own, which makes the script's end frame
  // 5.
  screen.Resize(43);
  screen.Type("c");
  Browse();
  const Frame& f = screen.frames().at(5);  // as the script's end is read
  ASSERT_EQ(f.rows, 43);
  EXPECT_EQ(f.Cols(11, 20, 32), "  Search: abc");
  // Row 30 lay below the old 25-row screen, so the list must have been drawn anew for the new
  // height.
  EXPECT_EQ(f.Cols(30, 1, 4), "f029");
  EXPECT_EQ(f.Cols(43, 16, 20), " Dir:");
  EXPECT_EQ(f.Cols(9, 1, 4), "f008");
}

}  // namespace
}  // namespace xov::browser::testing
