// The browser over an index read in another encoding than code page 437:
// typed characters in the search prompt and the letter jump as the
// encoding has them, case folded beyond ASCII in UTF-8, and whole
// descriptions: searched to their end, shown at 80 columns as before.
#include "browser/search_window.h"
#include "browser/session.h"
#include "browser_fixture.h"
#include "console/encoding.h"
#include "console/keyboard.h"

namespace xov::browser::testing {
namespace {

using namespace console;

// A character typed beyond ASCII, as the terminal delivers it.
KeyStroke Typed(uint8_t cp437, char32_t c) {
  // The middle 0 is what a plain key such as {'Z', 0} carries too; the third member adds the code
  // point, so one stroke serves a code page 437 view and the encodings that need the full
  // character.
  return {cp437, 0, c};
}
// A byte of 0 means code page 437 has no place for the character, as with the sun and the euro;
// only the code point identifies those.
const KeyStroke kSmallUUmlaut = Typed(0x81, U'\u00fc'), kCapitalEAcute = Typed(0x90, U'\u00c9'),
                kSmallEAcute = Typed(0x82, U'\u00e9'), kSun = Typed(0, U'\u65e5'),
                kEuro = Typed(0, U'\u20ac');

class Utf8ViewTest : public BrowserTest {
 protected:
  // The tests switch the view encoding through a free function, not through the fixture, so it has
  // to be put back here or the next test would start in the last one's encoding.
  void TearDown() override {
    SetViewEncoding(Encoding::Cp437);
    BrowserTest::TearDown();
  }
  const Frame& Last() { return screen.frames().back(); }
};

// Rows count from 1 in the order the files are added: alpha 1, éclair 2, Écrou 3, beta 4, 日本 5,
// zeta 6. A bar still on row 1 therefore means the jump found nothing.
TEST_F(Utf8ViewTest, LetterJumpTakesTheFirstCharacterInEachEncoding) {
  struct Case {
    const char* what;
    Encoding view;
    std::vector<KeyStroke> keys;
    int bar_row;
    int bells;
  } cases[] = {
      {"UTF-8: a capital finds a small letter", Encoding::Utf8, {kCapitalEAcute}, 2, 0},
      {"UTF-8: then the next one", Encoding::Utf8, {kCapitalEAcute, kSmallEAcute}, 3, 0},
      {"UTF-8: a character the code page lacks", Encoding::Utf8, {kSun}, 5, 0},
      {"UTF-8: ASCII as always", Encoding::Utf8, {{'Z', 0}}, 6, 0},
      {"code page 437: the code page byte, which no UTF-8 name starts with",
       Encoding::Cp437,
       {kSmallEAcute},
       1,
       0},
      {"Latin-1: a character it lacks rings", Encoding::Latin1, {kSun}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    SetViewEncoding(c.view);
    // The literals are split after the escapes because a hex escape takes in every hex digit that
    // follows: without the break the c of "clair" would be read as part of \xa9.
    AddFiles(root, {"alpha",
                    "\xc3\xa9"
                    "clair",
                    "\xc3\x89"
                    "crou",
                    "beta", "\xe6\x97\xa5\xe6\x9c\xac", "zeta"});
    for (KeyStroke k : c.keys) screen.Push(k);
    Browse();
    EXPECT_EQ(Last().BarRow(), c.bar_row);
    EXPECT_EQ(screen.bells(), c.bells);
  }
}

// Both candidates are present: é is 0xe9 in Latin-1 and 0x82 in code page 437. Landing on row 2
// and not on row 3 shows that the typed character was converted from its code point, not taken
// from the stroke's code page byte.
TEST_F(Utf8ViewTest, LetterJumpInLatin1UsesItsBytes) {
  SetViewEncoding(Encoding::Latin1);
  AddFiles(root, {"alpha",
                  "\xe9"
                  "clair",
                  "\x82"
                  "cp437"});
  screen.Push(kSmallEAcute);
  Browse();
  EXPECT_EQ(Last().BarRow(), 2);
}

// None of the stored texts occurs in the files "one" and "two", and the cases expecting 0 show
// that a search without a hit does not ring. Each bell counted is thus a character the prompt
// refused.
TEST_F(Utf8ViewTest, PromptStoresCharactersInTheIndexsEncoding) {
  std::vector<KeyStroke> umlauts27(27, kSmallUUmlaut);
  struct Case {
    const char* what;
    Encoding view;
    std::vector<KeyStroke> keys;
    std::string stored;
    int bells;
  } cases[] = {
      {"UTF-8",
       Encoding::Utf8,
       {kSmallUUmlaut, {'b', 0}, kSun},
       "\xc3\xbc"
       "b\xe6\x97\xa5",
       0},
      {"code page 437 as today",
       Encoding::Cp437,
       {kSmallUUmlaut, {'b', 0}},
       "\x81"
       "b",
       0},
      {"Latin-1",
       Encoding::Latin1,
       {kSmallUUmlaut, {'b', 0}},
       "\xfc"
       "b",
       0},
      {"Latin-1 lacks the sun", Encoding::Latin1, {{'a', 0}, kSun, {'b', 0}}, "ab", 1},
      {"Latin-1 has the euro where Windows-1252 puts it", Encoding::Latin1, {kEuro}, "\x80", 0},
      {"code page 437 lacks the euro", Encoding::Cp437, {kEuro, {'b', 0}}, "b", 1},
      {"Backspace erases a whole character", Encoding::Utf8, {{'a', 0}, kSun, {8, 0}}, "a", 0},
      {"27 characters, not bytes", Encoding::Utf8, umlauts27,
       [] {
         // Each ü is two bytes in UTF-8, so the 27 characters make 54 bytes; a limit counted in
         // bytes would stop at the 13th.
         std::string s;
         for (int i = 0; i < 27; ++i) s += "\xc3\xbc";
         return s;
       }(),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    SetViewEncoding(c.view);
    AddFiles(root, {"one", "two"});
    screen.Press(AltS);
    // All keys are queued before Browse() runs, since Browse() is what consumes them: Alt-S opens
    // the prompt, the case's keys fill it, and the return ends it.
    for (KeyStroke k : c.keys) screen.Push(k);
    screen.Type("\r");
    Browse();
    EXPECT_EQ(SStr, c.stored);
    EXPECT_EQ(screen.bells(), c.bells);
  }
  // A 28th character rings and is dropped.
  Restart();
  SetViewEncoding(Encoding::Utf8);
  AddFiles(root, {"one"});
  screen.Press(AltS);
  for (int i = 0; i < 28; ++i) screen.Push(kSun);
  screen.Type("\r");
  Browse();
  // 27 suns of three bytes each, 81 bytes: the dropped character leaves no partial bytes behind.
  EXPECT_EQ(SStr.size(), 27u * 3);
  EXPECT_EQ(screen.bells(), 1);
}

TEST_F(Utf8ViewTest, SearchFoldsLettersBeyondAsciiInUtf8Only) {
  for (Encoding view : {Encoding::Utf8, Encoding::Cp437}) {
    Restart();
    SetViewEncoding(view);
    root.AddFile("one", "plain", 1);
    // The capital form stands before the small one, so in UTF-8 row 2 is reached only if Ü folds
    // to ü; a search without folding would pass it and stop on row 3.
    root.AddFile("two",
                 "\xc3\x9c"
                 "BER alles",
                 1);  // ÜBER
    root.AddFile("three",
                 "\xc3\xbc"
                 "ber",
                 1);  // über
    screen.Press(AltS);
    screen.Push(kSmallUUmlaut);  // in code page 437 it is the byte 0x81
    screen.Type("ber\r");
    Browse();
    // In code page 437 the text sought starts with the byte 0x81, which neither description
    // contains, so the bar stays on row 1.
    EXPECT_EQ(Last().BarRow(), view == Encoding::Utf8 ? 2 : 1);
  }
}

TEST_F(Utf8ViewTest, WholeDescriptionsAreSearchedAndShownAt80ColumnsAsBefore) {
  std::string desc300;
  for (int i = 0; desc300.size() < 300; ++i) desc300 += "word" + std::to_string(i) + " ";
  desc300.resize(300);
  // Six characters replace six, so the length stays 300 and the word lies at 250, far beyond the
  // 54 characters a row shows.
  desc300.replace(250, 6, "needle");
  root.AddFile("a.txt", "first", 1024);
  root.AddFile("long.txt", desc300, 2048);
  screen.Press(AltG);
  screen.Type("NEEDLE\r");
  Browse();
  const Frame& f = Last();
  ASSERT_EQ(f.BarRow(), 1) << "found past character 54, alone in the found list";
  // The name is padded to 22 columns, then comes the size, 2048 bytes as 2 KB in column 23, and
  // two blanks; the description starts in column 26.
  EXPECT_EQ(f.Cols(1, 1, 25), "long.txt" + std::string(14, ' ') + "2  ");
  EXPECT_EQ(f.Cols(1, 26, 79), desc300.substr(0, 54));
  EXPECT_EQ(f.Chr(80, 1), ' ') << "the last column stays blank at 80 columns";
}

}  // namespace
}  // namespace xov::browser::testing

namespace xov::browser::testing {
namespace {

class WideRowsTest : public BrowserTest {
 protected:
  WideRowsTest() : BrowserTest(25, 120) {}
};

// Columns 26 to 119 hold 94 characters against 54 at 80 columns: the 40 extra columns all go to
// the description, and the last column stays blank here too.
TEST_F(WideRowsTest, AWiderScreenShowsAsManyMoreCharactersOfTheDescription) {
  std::string desc300;
  for (int i = 0; desc300.size() < 300; ++i) desc300 += "w" + std::to_string(i) + " ";
  desc300.resize(300);
  root.AddFile("long.txt", desc300, 2048);
  // Added after the file but listed before it, hence the directory on row 1 below.
  root.AddDir("dir", desc300);
  Browse();
  const Frame& f = screen.frames().back();
  EXPECT_EQ(f.Cols(1, 26, 119), desc300.substr(0, 94)) << "the directory";
  EXPECT_EQ(f.Cols(2, 26, 119), desc300.substr(0, 94)) << "the file";
  EXPECT_EQ(f.Chr(120, 1), ' ');
  EXPECT_EQ(f.Chr(120, 2), ' ');
}

}  // namespace
}  // namespace xov::browser::testing
