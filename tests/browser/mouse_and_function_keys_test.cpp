// The function keys that stand in for Alt keys, and the mouse in the list:
// the wheel, a click on a row, a double click, and the clicks that do nothing.
#include <functional>

#include "browser/session.h"
#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

KeyStroke MouseAt(uint8_t scan, int row, int col = 5) {
  KeyStroke k = KeyStroke::Ext(scan);
  k.col = static_cast<uint16_t>(col);
  k.row = static_cast<uint16_t>(row);
  return k;
}

class MouseAndFunctionKeysTest : public BrowserTest {
 protected:
  std::string BarName(const Frame& f) {
    const int bar = f.BarRow();
    if (bar == 0) return "";
    std::string s = f.Cols(bar, 1, 6);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Every frame of a session over 40 numbered files with `script` typed.
  std::vector<Frame> Session(const std::function<void()>& script) {
    Restart();
    root.AddDir("sub", "a directory");
    AddNumberedFiles(*root.DirF(), 2);
    AddNumberedFiles(root, 40);
    script();
    Browse();
    return screen.frames();
  }
  static bool SameFrames(const std::vector<Frame>& a, const std::vector<Frame>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].image != b[i].image || a[i].bells != b[i].bells) return false;
    return true;
  }
};

// Each function key gives, frame for frame, what its Alt key gives.
TEST_F(MouseAndFunctionKeysTest, FunctionKeysDoWhatTheirAltKeysDo) {
  const struct {
    const char* what;
    uint8_t fkey, alt;
    const char* typed;  // after the key: the prompt's text and Enter
  } cases[] = {
      {"F3 searches", F3, AltS, "f02\r"},
      {"F4 finds all", F4, AltG, "f01\r"},
      {"F5 searches again", F5, AltA, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&](uint8_t key) {
      return Session([&] {
        screen.Press(AltS);
        screen.Type("f00\r");
        screen.Press(key);
        screen.Type(c.typed);
        screen.Press(Down);
      });
    };
    const std::vector<Frame> with_f = run(c.fkey), with_alt = run(c.alt);
    EXPECT_TRUE(SameFrames(with_f, with_alt));
    EXPECT_NE(BarName(with_f.back()), "f000") << "the key did something";
  }
}

TEST_F(MouseAndFunctionKeysTest, F10QuitsAsEscDoes) {
  Session([&] {
    screen.Press(Down);
    screen.Press(F10);
    screen.Press(Down);
  });
  EXPECT_EQ(screen.frames().size(), 2u) << "no key is read after F10";
  EXPECT_TRUE(Quit);
  EXPECT_FALSE(screen.ScriptDone());
}

TEST_F(MouseAndFunctionKeysTest, WheelAndClicksMoveTheBar) {
  const struct {
    const char* what;
    std::vector<KeyStroke> keys;
    std::string bar;  // the bar's entry afterwards
    std::string pos;
  } cases[] = {
      {"wheel down", {MouseAt(WheelDownScan, 9)}, "f002", "4/41"},
      {"wheel down twice", {MouseAt(WheelDownScan, 9), MouseAt(WheelDownScan, 9)}, "f005", "7/41"},
      {"wheel up at the top", {MouseAt(WheelUpScan, 9)}, "sub", "1/41"},
      {"wheel up", {KeyStroke::Ext(EndK), MouseAt(WheelUpScan, 2)}, "f036", "38/41"},
      {"wheel down at the end", {KeyStroke::Ext(EndK), MouseAt(WheelDownScan, 2)}, "f039", "41/41"},
      {"click on a row", {MouseAt(ClickScan, 7)}, "f005", "7/41"},
      {"click on the top row of a scrolled list",
       {KeyStroke::Ext(PgDn), KeyStroke::Ext(PgDn), MouseAt(ClickScan, 1)},
       "f016",
       "18/41"},
      {"click on the status line", {MouseAt(ClickScan, 25)}, "sub", "1/41"},
      {"click beside the list", {MouseAt(ClickScan, 7, 80)}, "f005", "7/41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session([&] {
      for (const KeyStroke& k : c.keys) screen.Push(k);
    });
    const Frame& f = screen.frames().back();
    EXPECT_EQ(BarName(f), c.bar);
    EXPECT_EQ(f.Cols(25, 7, 6 + static_cast<int>(c.pos.size())), c.pos);
    EXPECT_TRUE(appended.empty());
  }
}

TEST_F(MouseAndFunctionKeysTest, AClickOnAnEmptyRowDoesNothing) {
  AddNumberedFiles(root, 5);
  screen.Push(MouseAt(ClickScan, 3));
  screen.Push(MouseAt(ClickScan, 6));
  screen.Push(MouseAt(DoubleClickScan, 6));
  Browse();
  const auto& fr = screen.frames();
  EXPECT_EQ(BarName(fr.back()), "f002");
  EXPECT_EQ(fr.back().image, fr[1].image);
  EXPECT_TRUE(appended.empty());
}

TEST_F(MouseAndFunctionKeysTest, ADoubleClickDoesWhatEnterDoesOnTheRow) {
  // On a file: the pick, and the bar on the next entry.
  Session([&] {
    screen.Push(MouseAt(ClickScan, 4));
    screen.Push(MouseAt(DoubleClickScan, 4));
  });
  EXPECT_EQ(appended, std::vector<std::string>{"/f002"});
  EXPECT_EQ(BarName(screen.frames().back()), "f003");
  // On a directory, straight from elsewhere: it opens.
  Session([&] {
    screen.Press(Down);
    screen.Push(MouseAt(DoubleClickScan, 1));
  });
  EXPECT_EQ(screen.frames().back().Cols(25, 22, 25), "/sub");
  EXPECT_TRUE(appended.empty());
}

// A window takes no mouse events: the help stays open until a key, and the
// click under it moves nothing.
TEST_F(MouseAndFunctionKeysTest, MouseEventsWhileAWindowIsOpenDoNothing) {
  Session([&] {
    screen.Press(F1);
    screen.Push(MouseAt(ClickScan, 5));
    screen.Push(MouseAt(WheelDownScan, 5));
    screen.Type("x");  // closes the help
  });
  const auto& fr = screen.frames();
  ASSERT_EQ(fr.size(), 5u);
  EXPECT_EQ(fr[3].image, fr[1].image) << "the help is still shown";
  EXPECT_EQ(BarName(fr.back()), "sub");
}

}  // namespace
}  // namespace xov::browser::testing
