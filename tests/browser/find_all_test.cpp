// Alt-G: the whole-archive prompt, the list of what it found in index
// order, the status line over it, Enter and Backspace at every level, a
// search with no match, searches inside the found list, and a resize.
#include <string>
#include <vector>

#include "browser/session.h"
#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

// Plays scripted keys into the browser over a small tree and checks the frames recorded as the
// keys are read. A test queues its whole script first and then calls Browse, so the last frame
// shows the screen after the final key took effect, or as Esc was read. "zip" matches five entries
// spread over four directories, which lets the tests tell the found list's order, positions and
// paths from those of any one directory. The static helpers cut the bar's name, the position and
// the directory field out of a frame by fixed columns.
class FindAllTest : public BrowserTest {
 protected:
  // root: docs/ (zipdoc.txt, other), src/ (zipper/ (a.zip), unzip.c),
  // zip.txt; Restart fills it again.
  void SetUp() override {
    // The fixture's own set-up has to come first, as Fill adds to its root.
    BrowserTest::SetUp();
    Fill();
  }
  // The order of the calls fixes the positions the tests expect: docs, src and zip.txt make src
  // entry 2 of 3 in the root, and zipper comes before unzip.c in src because subdirectories
  // precede files.
  void Fill() {
    root.AddDir("docs", "documents");
    root.AddDir("src", "sources");
    root.AddFile("zip.txt", "about packing", 2048);
    tree::DirP docs = root.FindDir("docs");
    docs->AddFile("zipdoc.txt", "the manual", 1024);
    docs->AddFile("other", "nothing", 1024);
    tree::DirP src = root.FindDir("src");
    src->AddDir("zipper", "packing tools");
    src->AddFile("unzip.c", "C source", 3072);
    src->FindDir("zipper")->AddFile("a.zip", "an archive", 5120);
  }
  // Queues keys and nothing more; the search itself runs when the test calls Browse.
  void FindAll(std::string_view text) {
    screen.Press(AltG);
    screen.Type(text);
    screen.Type("\r");
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Ten columns hold the longest name in the tree, zipdoc.txt, in full.
  static std::string BarName(const Frame& f) { return Trim(f.Cols(f.BarRow(), 1, 10)); }
  // The status line is the frame's last row, so counting from f.rows keeps this right after a
  // resize too.
  static std::string Pos(const Frame& f) { return Trim(f.Cols(f.rows, 7, 13)); }
  static std::string Dir(const Frame& f) { return Trim(f.Cols(f.rows, 22, 59)); }
  const Frame& Last() { return screen.frames().back(); }
};

// Typed in capitals, the text still matches the lower-case names, so case is ignored. A
// directory's own entries come before what lies below them: zip.txt of the root is first, and
// a.zip, two levels down, is last.
TEST_F(FindAllTest, FoundEntriesInIndexOrderDrawnAsInTheirOwnDirectories) {
  FindAll("ZIP");
  Browse();
  const Frame& f = Last();
  // The description starts at column 26, so 25 + 13 + 42 blanks make up the 80 columns.
  EXPECT_EQ(f.Row(1), "zip.txt               2  about packing" + std::string(42, ' '));
  EXPECT_EQ(f.Row(2), "zipdoc.txt            1  the manual" + std::string(45, ' '));
  EXPECT_EQ(f.Row(3), "zipper          0     1  packing tools" + std::string(42, ' '));
  EXPECT_EQ(f.Row(4), "unzip.c               3  C source" + std::string(47, ' '));
  EXPECT_EQ(f.Row(5), "a.zip                 5  an archive" + std::string(45, ' '));
  for (int y = 6; y <= 24; ++y) EXPECT_EQ(f.Row(y), std::string(80, ' ')) << y;
  EXPECT_EQ(f.Attr(1, 3), 0x1F) << "a directory in its own colours";
  EXPECT_EQ(f.BarRow(), 1);
  EXPECT_EQ(Pos(f), "1/5");
  EXPECT_EQ(Dir(f), "Root");
  EXPECT_EQ(f.bells, 0);
}

// The bar starts on zip.txt, 1 of 5, when the keys of a case begin. Alt-S "c s" matches "C
// source", so descriptions are searched as well as names. "ar" occurs in a.zip's "an archive" and
// nowhere else, so Alt-A goes right round the list and lands on 5/5 again.
TEST_F(FindAllTest, KeysInTheFoundList) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> after;  // keys after Alt-G "zip" Enter
    std::string bar, pos, dir;
    std::vector<std::string> appended;
  } cases[] = {
      {"the path field follows the bar", {KeyStroke::Ext(Down)}, "zipdoc.txt", "2/5", "/docs", {}},
      {"and on", {KeyStroke::Ext(EndK)}, "a.zip", "5/5", "/src/zipper", {}},
      {"Enter on a file picks it by its own path, the bar moves on",
       {KeyStroke::Ext(Down), KeyStroke::Chr(Enter)},
       "zipper",
       "3/5",
       "/src",
       {"/docs/zipdoc.txt"}},
      {"Enter on a directory opens it",
       {KeyStroke::Ext(Down), KeyStroke::Ext(Down), KeyStroke::Chr(Enter)},
       "a.zip",
       "1/1",
       "/src/zipper",
       {}},
      {"Right on a directory opens it too",
       {KeyStroke::Ext(Down), KeyStroke::Ext(Down), KeyStroke::Ext(Right)},
       "a.zip",
       "1/1",
       "/src/zipper",
       {}},
      {"Backspace from it comes back to the found list, bar where it was",
       {KeyStroke::Ext(Down), KeyStroke::Ext(Down), KeyStroke::Chr(Enter), KeyStroke::Chr(BackS)},
       "zipper",
       "3/5",
       "/src",
       {}},
      {"Backspace in the found list goes back to where Alt-G was pressed",
       {KeyStroke::Ext(EndK), KeyStroke::Chr(BackS)},
       "src",
       "2/3",
       "Root",
       {}},
      {"Left as Backspace", {KeyStroke::Ext(Left)}, "src", "2/3", "Root", {}},
      {"Alt-S searches the found list",
       {KeyStroke::Ext(AltS), KeyStroke::Chr('c'), KeyStroke::Chr(' '), KeyStroke::Chr('s'),
        KeyStroke::Chr(Enter)},
       "unzip.c",
       "4/5",
       "/src",
       {}},
      {"Alt-A repeats it there, wrapping",
       {KeyStroke::Ext(AltS), KeyStroke::Chr('a'), KeyStroke::Chr('r'), KeyStroke::Chr(Enter),
        KeyStroke::Ext(AltA)},
       "a.zip",
       "5/5",
       "/src/zipper",
       {}},
      {"a letter jumps within the found list", {KeyStroke::Chr('u')}, "unzip.c", "4/5", "/src", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keys, tree and picks start afresh for each case; otherwise the file picked in one case would
    // still be in appended in the next.
    Restart();
    screen.Press(Down);  // the bar on src, where Alt-G is pressed
    FindAll("zip");
    for (KeyStroke k : c.after) screen.Push(k);
    Browse();
    EXPECT_EQ(BarName(Last()), c.bar);
    EXPECT_EQ(Pos(Last()), c.pos);
    EXPECT_EQ(Dir(Last()), c.dir);
    EXPECT_EQ(appended, c.appended);
    // Neither the wrapping search nor leaving the found list counts as a failure, so no bell
    // rings.
    EXPECT_EQ(screen.bells(), 0);
  }
}

TEST_F(FindAllTest, FromANestedDirectoryBackspaceReturnsThere) {
  screen.Press(Down);
  screen.Type("\r");   // into /src
  screen.Press(Down);  // bar on unzip.c
  FindAll("zip");
  screen.Type("\b");
  screen.Type("\b");  // and /src back to the root
  Browse();
  const auto& fr = screen.frames();
  // The frame before the last was taken as the second Backspace was read, so it shows what the
  // first one led to.
  const Frame& back_in_src = fr[fr.size() - 2];
  EXPECT_EQ(BarName(back_in_src), "unzip.c");
  EXPECT_EQ(Pos(back_in_src), "2/2");
  EXPECT_EQ(Dir(back_in_src), "/src");
  EXPECT_EQ(BarName(Last()), "src");
  EXPECT_EQ(Dir(Last()), "Root");
}

// The bar is inside /docs, which holds no match, so finding a.zip proves that the search does not
// start from the current directory.
TEST_F(FindAllTest, TheWholeArchiveIsSearchedFromAnyDirectory) {
  screen.Type("\r");  // into /docs
  FindAll("a.z");
  Browse();
  EXPECT_EQ(BarName(Last()), "a.zip");
  EXPECT_EQ(Pos(Last()), "1/1");
  EXPECT_EQ(Dir(Last()), "/src/zipper");
}

// Both ways out of the prompt without a result must leave the list as it was, and must keep the
// earlier search string. The closing Down, from src to zip.txt, shows that keys reach the list
// again.
TEST_F(FindAllTest, NoMatchRingsOnceAndAClosedPromptChangesNothing) {
  struct Case {
    const char* what;
    std::string typed;  // after Alt-G
    int bells;
  } cases[] = {{"no match", "qqq\r", 1}, {"closed with Esc", "zip\x1b", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    SStr = "old";
    screen.Press(Down);
    screen.Press(AltG);
    screen.Type(c.typed);
    screen.Press(Down);
    Browse();
    const auto& fr = screen.frames();
    const Frame& before = fr[1];  // as Alt-G is read
    // Taken as the final Down is read, when the prompt has gone and the bar has not yet moved.
    const Frame& after = fr[fr.size() - 2];
    // What the user sees: every character, and every colour where there
    // is text (a blank row's text colour cannot be seen).
    for (int y = 1; y <= 25; ++y) {
      EXPECT_EQ(after.Row(y), before.Row(y)) << y;
      for (int x = 1; x <= ScrCols(); ++x) {
        const bool blank = before.Chr(x, y) == ' ';
        // The high four bits are the background; on a blank cell these alone are compared, and
        // elsewhere the whole attribute.
        EXPECT_EQ(after.Attr(x, y) & (blank ? 0xF0 : 0xFF),
                  before.Attr(x, y) & (blank ? 0xF0 : 0xFF))
            << x << "," << y;
      }
    }
    EXPECT_EQ(after.bells, c.bells);
    EXPECT_EQ(SStr, "old");
    EXPECT_EQ(BarName(Last()), "zip.txt") << "the list view goes on";
  }
}

// The window covers columns 20 to 61 and rows 10 to 12. The label takes 12 cells from column 20,
// and the input field has the 28 cells from 32 to 59, which is why "ab" is followed by 26 blanks.
TEST_F(FindAllTest, PromptWindowCells) {
  screen.Press(AltG);
  screen.Type("ab");
  Browse();
  const Frame& f = screen.frames().at(3);  // as the script's end is read
  EXPECT_EQ(f.Cols(10, 20, 61), std::string(42, ' '));
  EXPECT_EQ(f.Cols(11, 20, 31), "  Find all: ");
  EXPECT_EQ(f.Cols(11, 32, 59), "ab" + std::string(26, ' '));
  EXPECT_EQ(f.Attr(20, 11), 0x5F);
  EXPECT_EQ(f.Attr(31, 11), 0x5F);
  EXPECT_EQ(f.Attr(32, 11), 0x1F);
  EXPECT_EQ(f.Attr(59, 11), 0x1F);
  EXPECT_EQ(f.Attr(60, 11), 0x5F);
  EXPECT_EQ(f.Attr(61, 12), 0x5F);
  EXPECT_EQ(f.Attr(62, 11) >> 4, 0) << "shadow";
  EXPECT_EQ(f.Attr(63, 12) >> 4, 0);
  EXPECT_EQ(f.Attr(63, 13) >> 4, 0);
  EXPECT_EQ(f.Attr(21, 13) >> 4, 1);
  // Two characters typed from column 32 on leave the cursor at 34.
  EXPECT_EQ(f.cursor_col, 34);
  EXPECT_EQ(f.cursor_row, 11);
}

// One Down comes before the resize and one after it, so 3/5 shows that the position survived the
// redraw and that moves carry on from it.
TEST_F(FindAllTest, AResizeRedrawsTheFoundListAndItsStatusLine) {
  FindAll("zip");
  screen.Press(Down);
  screen.Resize(30);
  screen.Press(Down);
  Browse();
  const Frame& f = Last();
  ASSERT_EQ(f.rows, 30);
  EXPECT_EQ(Pos(f), "3/5");
  EXPECT_EQ(Dir(f), "/src");
  // The status line's divider now stands on row 30, the new bottom row.
  EXPECT_EQ(f.Chr(15, 30), 179);
  EXPECT_EQ(BarName(f), "zipper");
  EXPECT_EQ(f.Cols(5, 1, 5), "a.zip");
}

// Esc ends the whole browser from here, unlike Backspace, which would return to the directory
// below; the "x" left in the script proves that no further key was read.
TEST_F(FindAllTest, EscInTheFoundListQuits) {
  FindAll("zip");
  screen.Type("\x1b");
  screen.Type("x");  // never read
  Browse();
  EXPECT_TRUE(Quit);
  EXPECT_FALSE(screen.ScriptDone());
}

}  // namespace
}  // namespace xov::browser::testing
