// Alt-E: the whole index read in the next encoding, named in a window that
// the next key closes.
#include "browser/encoding_window.h"

#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

using EncodingWindowTest = BrowserTest;

// "café" in UTF-8, as each view's cell bytes show it: the code page's é,
// the two code page bytes, and two characters the code page lacks.
constexpr const char* kUtf8View = "caf\x82";
constexpr const char* kCp437View = "caf\xC3\xA9";
constexpr const char* kLatin1View = "caf??";

TEST_F(EncodingWindowTest, AltECyclesTheEncodingsAndTheNextKeyClosesTheWindow) {
  root.AddFile("menu.txt", "caf\xC3\xA9", 1024);
  root.AddFile("xray.txt", "second", 1024);
  screen.Push(KeyStroke::Ext(AltE));
  screen.Push(KeyStroke::Ext(Down));  // closes the window, moves nothing
  screen.Push(KeyStroke::Ext(AltE));
  screen.Push(KeyStroke::Ext(AltE));  // each Alt-E in the window switches on
  screen.Push(KeyStroke::Ext(AltE));
  screen.Type("x");  // closes it, no letter jump
  Browse();
  const auto& fr = screen.frames();
  ASSERT_EQ(fr.size(), 7u);
  struct Step {
    size_t frame;
    const char* desc;
    const char* window;  // null: no window
    Encoding enc;
  } steps[] = {
      {0, kCp437View, nullptr, Encoding::Cp437},
      {1, kUtf8View, "Text shown as UTF-8", Encoding::Utf8},
      {2, kUtf8View, nullptr, Encoding::Utf8},
      {3, kLatin1View, "Text shown as Latin-1", Encoding::Latin1},
      {4, kCp437View, "Text shown as code page 437", Encoding::Cp437},
      {5, kUtf8View, "Text shown as UTF-8", Encoding::Utf8},
      {6, kUtf8View, nullptr, Encoding::Utf8},
  };
  for (const Step& s : steps) {
    const Frame& f = fr[s.frame];
    const std::string desc = s.desc;
    EXPECT_EQ(f.Cols(1, 26, 25 + static_cast<int>(desc.size())), desc) << s.frame;
    EXPECT_EQ(f.BarRow(), 1) << s.frame;
    if (s.window) {
      const std::string text = s.window;
      const int col = 23 + (36 - static_cast<int>(text.size())) / 2;
      EXPECT_EQ(f.Cols(12, col, col + static_cast<int>(text.size()) - 1), text) << s.frame;
      for (int y = 11; y <= 13; ++y)
        for (int x = 23; x <= 58; ++x) ASSERT_EQ(f.Attr(x, y), 0x5F) << x << "," << y;
      EXPECT_EQ(f.Attr(59, 12) >> 4, 0) << "the shadow";
    } else {
      for (int y = 11; y <= 14; ++y)
        EXPECT_EQ(f.Row(y), std::string(80, ' ')) << s.frame << " " << y;
    }
  }
  EXPECT_EQ(ViewEncoding(), Encoding::Utf8) << "the choice stays";
}

TEST_F(EncodingWindowTest, TheStatusPathAndTheListBeneathUseTheNewEncoding) {
  tree::DirP d = nullptr;
  root.AddDir("d\xC3\xA9j\xC3\xA0", "caf\xC3\xA9");
  d = root.DirL();
  d->AddFile("f\xC3\xBC.txt", "inside", 10);
  screen.Type("\r");
  screen.Push(KeyStroke::Ext(AltE));
  screen.Push(KeyStroke::Chr(BackS));  // closes the window
  screen.Push(KeyStroke::Chr(BackS));  // back to the root, drawn in UTF-8 too
  Browse();
  const auto& fr = screen.frames();
  ASSERT_EQ(fr.size(), 5u);
  EXPECT_EQ(fr[1].Cols(25, 22, 25), "/d\xC3\xA9") << "code page 437 before";
  EXPECT_EQ(fr[2].Cols(25, 22, 26), "/d\x82j\x85");
  EXPECT_EQ(fr[2].Cols(1, 1, 3), "f\x81.");
  EXPECT_EQ(fr[4].Cols(1, 1, 4), "d\x82j\x85");
  EXPECT_EQ(fr[4].Cols(1, 26, 29), "caf\x82");
}

TEST(NextEncodingTest, GoesRoundTheThree) {
  Encoding e = Encoding::Cp437;
  std::vector<Encoding> seen;
  for (int i = 0; i < 4; ++i) seen.push_back(e = NextEncoding(e));
  EXPECT_EQ(seen, (std::vector<Encoding>{Encoding::Utf8, Encoding::Latin1, Encoding::Cp437,
                                         Encoding::Utf8}));
}

}  // namespace
}  // namespace xov::browser::testing
