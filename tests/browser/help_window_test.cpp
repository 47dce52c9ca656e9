// The help window: its text cell by cell, colours and shadow, the keys that
// open and close it, and the rows restored on closing.
#include "browser/help_window.h"

#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "support/help_text.h"

namespace xov::browser::testing {
namespace {

using namespace console;

using test_support::HelpText;

using HelpWindowTest = BrowserTest;

TEST_F(HelpWindowTest, TextCellsColoursAndShadow) {
  // Forty entries fill all 24 list rows, so there is text under the window and its shadow, and a
  // cell wrongly covered or spared shows up.
  AddNumberedFiles(root, 40);
  screen.Type("?");
  Browse();
  const Frame& f = screen.frames().at(1);
  for (int i = 0; i < 20; ++i) {
    std::string line(HelpText[i]);
    // Lines of the text are padded to the window's width of 60, columns 10 to 69. The 20 lines
    // take rows 3 to 22.
    line.resize(60, ' ');
    EXPECT_EQ(f.Cols(3 + i, 10, 69), line) << "row " << 3 + i;
    for (int x = 10; x <= 69; ++x) ASSERT_EQ(f.Attr(x, 3 + i), 0x5F) << x << "," << 3 + i;
  }
  // The shadow starts one row below the window's top, two columns wide. Its last row is 23, from
  // column 12 to 71, as wide as the window but moved right by two.
  for (int y = 4; y <= 22; ++y) {
    EXPECT_EQ(f.Cols(y, 70, 71), "  ");
    EXPECT_EQ(f.Attr(70, y) >> 4, 0);
    EXPECT_EQ(f.Attr(71, y) >> 4, 0);
    EXPECT_EQ(f.Attr(72, y) >> 4, 1) << "list beside the shadow";
  }
  EXPECT_EQ(f.Attr(70, 3) >> 4, 1) << "no shadow beside the top row";
  EXPECT_EQ(f.Cols(23, 12, 71), std::string(60, ' '));
  EXPECT_EQ(f.Attr(12, 23) >> 4, 0);
  EXPECT_EQ(f.Attr(71, 23) >> 4, 0);
  EXPECT_EQ(f.Cols(23, 1, 4), "f022") << "columns 1-11 of row 23 keep the list";
  EXPECT_EQ(f.Cols(2, 1, 4), "f001");
  EXPECT_EQ(f.Cols(24, 1, 4), "f023");
}

TEST_F(HelpWindowTest, EveryHelpKeyOpensItAndAnyKeyClosesItWithoutOtherEffect) {
  struct Case {
    const char* what;
    // A character key has its code first and 0 second; an extended key has 0 first and its scan
    // code second.
    console::KeyStroke open, close;
  } cases[] = {
      {"? then Esc", {'?', 0}, {27, 0}},         {"F1 then Enter", {0, F1}, {'\r', 0}},
      {"Alt-H then Down", {0, AltH}, {0, Down}}, {"? then Backspace", {'?', 0}, {8, 0}},
      {"? then a letter", {'?', 0}, {'f', 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    root.AddDir("sub", "");
    root.DirF()->AddFile("x", "", 1);
    AddNumberedFiles(root, 30);
    // Puts the bar on f000, where a closing key that also reached the list would show: Enter would
    // append the file, and Down or f would move the bar to f001.
    screen.Press(Down);
    screen.Push(c.open);
    screen.Push(c.close);
    screen.Press(Down);  // the view still runs and moves on from where it was
    Browse();
    const auto& fr = screen.frames();
    ASSERT_EQ(fr.size(), 5u);
    EXPECT_EQ(fr[2].Cols(4, 35, 43), "Xov HELP:");
    // Frame 1 was taken as the opening key was read and frame 3 after closing. Whole images are
    // compared, so even the colours of blank cells must be restored.
    EXPECT_EQ(fr[3].image, fr[1].image) << "closed: the list as before";
    EXPECT_EQ(fr[4].Cols(3, 1, 4), "f001");
    EXPECT_EQ(fr[4].BarRow(), 3);
    EXPECT_FALSE(appended.size());
  }
}

TEST_F(HelpWindowTest, ClosingBlanksRowsWithoutEntriesInAShortDirectory) {
  AddNumberedFiles(root, 5);
  screen.Type("?");
  screen.Type("x");
  Browse();
  const Frame& f = screen.frames().at(2);
  EXPECT_EQ(f.Cols(5, 1, 4), "f004");
  for (int y = 6; y <= 24; ++y) {
    EXPECT_EQ(f.Row(y), std::string(80, ' ')) << y;
    // Column 1 of row 24 lies outside both window and shadow, so it serves as the sample of an
    // untouched blank cell.
    EXPECT_EQ(f.Attr(11, y), f.Attr(1, 24)) << y;
    EXPECT_EQ(f.Attr(71, y) >> 4, 1) << y;
  }
  EXPECT_EQ(f.BarRow(), 1);
}

TEST_F(HelpWindowTest, AResizeInsideTheWindowRedrawsListAndWindow) {
  AddNumberedFiles(root, 40);
  screen.Type("?");
  // A resize is read like a key and has its own frame: frame 1 is the window at 25 rows, frame 2
  // the redrawn one at 24.
  screen.Resize(24);
  Browse();
  const Frame& f = screen.frames().at(2);  // as the closing key is read
  ASSERT_EQ(f.rows, 24);
  EXPECT_EQ(f.Cols(4, 35, 43), "Xov HELP:");
  // At 24 rows the list ends at row 23, just where the shadow's bottom row falls, and the status
  // line below must stay clear of it.
  EXPECT_EQ(f.Cols(23, 12, 71), std::string(60, ' ')) << "the shadow on the last list row";
  EXPECT_EQ(f.Cols(23, 1, 4), "f022");
  EXPECT_EQ(f.Chr(15, 24), 179);
  EXPECT_EQ(f.Cols(24, 1, 14), " Pos: 1/40    ");
}

}  // namespace
}  // namespace xov::browser::testing
