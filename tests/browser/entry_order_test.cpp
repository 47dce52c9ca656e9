// Alt-O and F6 in the list: each order in turn with its notice, the bar on
// the entry it was on, every level following the order, the found list
// keeping the index's order.
#include <string>
#include <vector>

#include "browser/session.h"
#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

class EntryOrderTest : public BrowserTest {
 protected:
  // The names on list rows 1..n.
  static std::vector<std::string> Names(const Frame& f, int n) {
    std::vector<std::string> names;
    for (int y = 1; y <= n; ++y) {
      std::string s = f.Cols(y, 1, 8);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      names.push_back(s);
    }
    return names;
  }
  static std::string BarName(const Frame& f) { return Names(f, f.BarRow()).back(); }
  // A directory of subdirectories and files with ties in size and names
  // equal but for case; the dates as a listing gives them.
  void MakeTree() {
    root.AddDir("zdir", "Jan 12  2019");
    root.AddDir("adir", "2021-05-01 10:00");
    root.DirF()->AddFile("inner", "", 1);
    root.AddFile("b.txt", "2019-01-12 13:45", 3000);
    root.AddFile("C.txt", "Dec 30  2018", 1000);
    root.AddFile("a.txt", "2020-02-02 02:02", 3000);
    root.AddFile("c.txt", "", 5000);
  }
};

TEST_F(EntryOrderTest, AltOCyclesTheOrdersAndTheNoticeSaysWhich) {
  MakeTree();
  screen.Press(Down);
  screen.Press(Down);  // the bar on b.txt
  for (int i = 0; i < 4; ++i) screen.Press(AltO);
  Browse();
  const auto& fr = screen.frames();
  const struct {
    size_t frame;
    std::vector<std::string> names;
    const char* notice;
  } want[] = {
      {2, {"zdir", "adir", "b.txt", "C.txt", "a.txt", "c.txt"}, nullptr},
      {3, {"adir", "zdir", "a.txt", "b.txt", "C.txt", "c.txt"}, "Order: name"},
      {4, {"zdir", "adir", "c.txt", "b.txt", "a.txt", "C.txt"}, "Order: size, largest first"},
      {5, {"zdir", "adir", "b.txt", "C.txt", "a.txt", "c.txt"}, "Order: index order"},
      {6, {"adir", "zdir", "a.txt", "b.txt", "C.txt", "c.txt"}, "Order: name"},
  };
  for (const auto& w : want) {
    SCOPED_TRACE(w.frame);
    EXPECT_EQ(Names(fr[w.frame], 6), w.names);
    EXPECT_EQ(BarName(fr[w.frame]), "b.txt") << "the bar stays on its entry";
    if (w.notice) {
      const std::string text = w.notice;
      const int col = 23 + (36 - static_cast<int>(text.size())) / 2;
      EXPECT_EQ(fr[w.frame].Cols(12, col, col + static_cast<int>(text.size()) - 1), text);
      EXPECT_EQ(fr[w.frame].Attr(23, 12), 0x5F);
    }
  }
  EXPECT_EQ(fr[6].Cols(25, 7, 9), "4/6");
}

TEST_F(EntryOrderTest, TheDateIsAnOrderOnlyForAListing) {
  MakeTree();
  Browser.DatesOffered = true;
  for (int i = 0; i < 4; ++i) screen.Press(F6);
  Browse();
  const auto& fr = screen.frames();
  EXPECT_EQ(Names(fr[3], 6),
            (std::vector<std::string>{"adir", "zdir", "a.txt", "b.txt", "C.txt", "c.txt"}));
  EXPECT_EQ(fr[3].Cols(12, 28, 52), "Order: date, newest first");
  EXPECT_EQ(Names(fr[4], 6),
            (std::vector<std::string>{"zdir", "adir", "b.txt", "C.txt", "a.txt", "c.txt"}));
}

// As the encoding's notice: the next key takes it away and does nothing
// else.
TEST_F(EntryOrderTest, TheNextKeyOnlyClosesTheNotice) {
  AddNumberedFiles(root, 30);
  screen.Press(AltO);
  screen.Press(Down);
  screen.Press(Down);
  Browse();
  const auto& fr = screen.frames();
  EXPECT_NE(fr[1].Row(12), fr[0].Row(12)) << "the notice is shown";
  EXPECT_EQ(fr[2].image, fr[0].image) << "gone with the next key, shadow and all";
  EXPECT_EQ(BarName(fr[3]), "f001") << "only the second Down moved the bar";
}

// A level opened in one order and left in another: the level below shows
// the new order too, its bar on the same entry.
TEST_F(EntryOrderTest, EveryLevelFollowsTheOrder) {
  MakeTree();
  screen.Press(Down);
  screen.Type("\r");  // into adir
  screen.Press(AltO);
  screen.Type("\b");
  Browse();
  const Frame& back = screen.frames().back();
  EXPECT_EQ(Names(back, 6),
            (std::vector<std::string>{"adir", "zdir", "a.txt", "b.txt", "C.txt", "c.txt"}));
  EXPECT_EQ(BarName(back), "adir");
  EXPECT_EQ(back.Cols(25, 7, 9), "1/6");
}

TEST_F(EntryOrderTest, TheFoundListKeepsTheIndexOrder) {
  MakeTree();
  screen.Press(AltG);
  screen.Type(".txt\r");
  screen.Press(AltO);
  Browse();
  const auto& fr = screen.frames();
  const Frame& found = fr[fr.size() - 2];
  const Frame& after = fr.back();
  EXPECT_EQ(after.bells, found.bells + 1);
  EXPECT_EQ(Names(after, 4), (std::vector<std::string>{"b.txt", "C.txt", "a.txt", "c.txt"}));
  EXPECT_EQ(Browser.Order, tree::EntryOrder::Index);
}

}  // namespace
}  // namespace xov::browser::testing
