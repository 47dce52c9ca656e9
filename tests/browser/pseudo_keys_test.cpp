// The platform's pseudo-keys as the browser takes them: Esc while the
// terminal is too small ends the run from every window, and a bracketed
// paste is text in the search prompt and nothing anywhere else.
#include <string>
#include <vector>

#include "browser/session.h"
#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

constexpr KeyStroke kQuit = KeyStroke::Ext(QuitScan);
constexpr KeyStroke kPasteBegin = KeyStroke::Ext(PasteBeginScan);
constexpr KeyStroke kPasteEnd = KeyStroke::Ext(PasteEndScan);

class PseudoKeysTest : public BrowserTest {
 protected:
  void Push(const std::vector<KeyStroke>& keys) {
    for (KeyStroke k : keys) screen.Push(k);
  }
  void Paste(std::string_view text) {
    screen.Push(kPasteBegin);
    screen.Type(text);
    screen.Push(kPasteEnd);
  }
  std::string BarName(const Frame& f) {
    std::string s = f.Cols(f.BarRow(), 1, 6);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

// The quit key has an Esc and a letter behind it in the script. Those two must stay unread: the
// levels open at that time have to return without asking for another key.
TEST_F(PseudoKeysTest, QuitKeyEndsTheRunFromEveryWindowWithoutDrawing) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> before;  // keys before the quit key
    bool failing_append = false;
  } cases[] = {
      {"the list", {}},
      {"a nested list", {KeyStroke::Chr(Enter)}},
      {"the search prompt", {KeyStroke::Ext(AltS), KeyStroke::Chr('a')}},
      {"the help window", {KeyStroke::Chr('?')}},
      {"the failed-append window", {KeyStroke::Ext(Down), KeyStroke::Chr(Enter)}, true},
      {"the failed-append window of the last file",
       {KeyStroke::Ext(EndK), KeyStroke::Chr(Enter)},
       true},
      {"inside a paste in the list", {kPasteBegin, KeyStroke::Chr('a')}},
      {"inside a paste in the prompt", {KeyStroke::Ext(AltS), kPasteBegin, KeyStroke::Chr('a')}},
      {"inside a paste in help", {KeyStroke::Chr('?'), kPasteBegin}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    root.AddDir("sub", "");
    // The directory sub is listed before the files, so the nested-list case opens it with the
    // first Enter and the failed-append case needs Down to reach a file. Its two files are there
    // because an empty directory would not open.
    AddNumberedFiles(*root.DirF(), 2);
    AddNumberedFiles(root, 30);
    if (c.failing_append) append_failure = "Disk full";
    // The prompt cases have typed or pasted an a when the quit key comes. The old text must
    // survive, so quitting gives up the search as Esc does.
    SStr = "old";
    Push(c.before);
    screen.Push(kQuit);
    screen.Type("\x1bx");  // never read
    Browse();
    EXPECT_TRUE(Quit);
    EXPECT_EQ(SStr, "old");
    EXPECT_FALSE(screen.ScriptDone()) << "every level returned at once";
    const Frame& as_quit_read = screen.frames().back();
    EXPECT_EQ(screen.shows(), as_quit_read.shows) << "nothing shown after the quit key";
    EXPECT_EQ(ScrBuf, as_quit_read.image) << "nothing drawn into the image either";
  }
}

// The limit of 27 counts typed and pasted characters together: after 26 typed letters, XYZ adds
// its X and loses the rest.
TEST_F(PseudoKeysTest, APasteInThePromptIsTypedTextWithoutControls) {
  const std::string long30 = "abcdefghijklmnopqrstuvwxyz0123";
  struct Case {
    const char* what;
    std::vector<std::string> typed_pasted_typed;
    std::string stored;
  } cases[] = {
      {"controls dropped, Enter and Esc do nothing", {"", "ab\r\x1b\tc\b", ""}, "abc"},
      {"between typed characters", {"x", "yz", "w"}, "xyzw"},
      {"at most 27 kept, without a bell", {"", long30, ""}, long30.substr(0, 27)},
      {"after 26 typed only one more",
       {long30.substr(0, 26), "XYZ", ""},
       long30.substr(0, 26) + "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddFiles(root, {"one", "two"});
    screen.Press(AltS);
    screen.Type(c.typed_pasted_typed[0]);
    Paste(c.typed_pasted_typed[1]);
    screen.Type(c.typed_pasted_typed[2]);
    screen.Type("\r");
    screen.Press(Down);
    Browse();
    EXPECT_EQ(SStr, c.stored);
    EXPECT_EQ(screen.bells(), 0);
    // The last three keys read are Enter, Down and the Esc that the keyboard gives once the script
    // is used up, so this frame has the prompt still open with its full text.
    const Frame& typed = screen.frames()[screen.frames().size() - 3];  // as Enter is read
    // The field is 28 columns, 30 to 57, one more than the text may have, so the cursor has a
    // column of its own even after 27 characters, at 57.
    EXPECT_EQ(typed.Cols(11, 30, 57), c.stored + std::string(28 - c.stored.size(), ' '));
    EXPECT_EQ(typed.cursor_col, 30 + static_cast<int>(c.stored.size()));
    EXPECT_EQ(screen.frames().back().Cols(11, 20, 29), "          ") << "prompt closed";
  }
}

TEST_F(PseudoKeysTest, APasteInTheListIsIgnoredWhole) {
  AddFiles(root, {"alpha", "beta", "bravo", "charlie"});
  Paste("b\x1b\rc\b");
  screen.Press(Down);
  Browse();
  const auto& fr = screen.frames();
  // Had the b counted, the bar would have jumped to beta and Down would have gone on to bravo;
  // beta shows that Down alone moved it from alpha.
  EXPECT_EQ(BarName(fr.back()), "beta") << "no letter jump, no Enter, no quit";
  EXPECT_TRUE(appended.empty());
  EXPECT_EQ(fr[fr.size() - 2].shows, fr[0].shows) << "the paste drew nothing";
  EXPECT_EQ(screen.bells(), 0);
}

TEST_F(PseudoKeysTest, APasteDoesNotCloseHelpOrTheFailedAppendWindow) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> open;
    bool failing_append;
    int row;
    std::string text;  // columns 35-43 of `row` while open
  } cases[] = {
      {"help", {KeyStroke::Chr('?')}, false, 4, "Xov HELP:"},
      {"failed append", {KeyStroke::Chr(Enter)}, true, 11, "o FILES.G"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddNumberedFiles(root, 30);
    if (c.failing_append) append_failure = "Disk full";
    Push(c.open);
    Paste("x\r\x1b");
    screen.Type("q");  // closes the window
    screen.Press(Down);
    Browse();
    const auto& fr = screen.frames();
    // The last three keys are q, Down and the final Esc, so the paste has already been read here
    // and the window must still be open.
    const Frame& as_closing_key_read = fr[fr.size() - 3];
    EXPECT_EQ(as_closing_key_read.Cols(c.row, 35, 43), c.text);
    EXPECT_NE(fr[fr.size() - 2].Cols(c.row, 35, 43), c.text) << "the key after the paste closed it";
    // In help q moves no bar, so Down leads from row 1 to 2. Closing the failed-append window
    // itself takes the bar off the failed file to row 2, and Down goes on to 3.
    EXPECT_EQ(fr.back().BarRow(), c.failing_append ? 3 : 2) << "and did nothing else";
  }
}

}  // namespace
}  // namespace xov::browser::testing
