// Case-blind matching in a UTF-8 index: letters beyond ASCII by their
// simple lower case, ASCII as always, and every search over the tree
// (the packed text of a directory, the whole archive) the same way.
#include "tree/fold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree/find.h"
#include "tree/search.h"
#include "tree/text_scan.h"

namespace xov::tree {
namespace {

TEST(Utf8Search, FoldsLettersWithASimpleLowerCase) {
  const std::string pad(40, '-');
  struct Case {
    const char* name;
    std::string text, sub;
    bool utf8, found;
  } cases[] = {
      {"accented capitals", "Caf\xc3\xa9 cr\xc3\xa8me", "CAF\xc3\x89", true, true},
      {"the same bytes only, read as code page 437", "Caf\xc3\xa9", "CAF\xc3\x89", false, false},
      {"umlaut, small for capital",
       "\xc3\x9c"
       "BER",
       "\xc3\xbc"
       "ber",
       true, true},
      {"Greek", "\xce\xa9mega", "\xcf\x89MEGA", true, true},
      {"Cyrillic", "\xd0\x9f\xd0\xa0\xd0\x98", "\xd0\xbf\xd1\x80\xd0\xb8", true, true},
      {"no full folding: sharp s is not SS",
       "Stra\xc3\x9f"
       "e",
       "STRASSE", true, false},
      {"the Kelvin sign is no ASCII k", "\xe2\x84\xaa", "k", true, false},
      {"and no k is the Kelvin sign", "k", "\xe2\x84\xaa", true, false},
      {"CJK compare exactly", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\xe6\x9c\xac", true, true},
      {"past the first windows", pad + "\xc3\x84rger" + pad, "\xc3\xa4RGER", true, true},
      {"at the very end", pad + "\xc3\xa9", "\xc3\x89", true, true},
      {"cut off at the end", pad + "\xc3\xa9t", "\xc3\x89t\xc3\xa9", true, false},
      {"beside a byte of no sequence", "caf\xe9 caf\xc3\xa9", "CAF\xc3\x89", true, true},
      {"a stray byte meets only itself", "caf\xe9", "caf\xc3\xa9", true, false},
      {"ASCII search as always", "README.txt", "read", true, true},
      {"ASCII letters only fold among themselves", "\xc3\xa9t\xc3\xa9", "\xc3\xa9T", true, true},
  };
  for (const Case& c : cases) {
    const TextFinder finder(c.sub, c.utf8);
    EXPECT_EQ(finder.In(c.text), c.found) << c.name;
    const size_t at = finder.Next(c.text.data(), c.text.size(), 0);
    EXPECT_EQ(at < c.text.size(), c.found) << c.name;
  }
}

// A byte of no valid sequence is a character of its own, found where the
// text has it as one: never among the bytes of a valid character, by the
// entry's test and by the scans of packed text alike.
TEST(Utf8Search, AStrayByteIsNotFoundInsideACharacter) {
  const std::string stray = "\x9c";  // the middle byte of U+672C
  const TextFinder finder(stray, true);
  EXPECT_FALSE(finder.In("\xe6\x97\xa5\xe6\x9c\xac.txt"));
  EXPECT_TRUE(finder.In("\xe6\x97\xa5\x9c\xe6\x9c\xac"));
  EXPECT_TRUE(finder.In("\x9c\xac"));  // no sequence begins before it
  EXPECT_FALSE(TextFinder("\x9c\xac", true).In("\xe6\x9c\xac"));

  RootO root;
  root.AddFile("\xe6\x97\xa5\xe6\x9c\xac.txt", "", 1);
  root.AddFile("stray", "a \x9c here", 2);
  // Right behind the text before it, which ends in a lead byte: a
  // sequence only across the two texts.
  root.AddFile("ends\xe6", "", 3);
  root.AddFile("\x9c\xac", "", 4);
  root.AddFile("\xe6\x9c\xac", "", 5);
  std::vector<std::string> found;
  for (ItemP i : FindAll(root, stray, true)) found.emplace_back(i->Name());
  EXPECT_EQ(found, (std::vector<std::string>{"stray", "\x9c\xac"}));
  std::vector<ItemP> list;
  for (FileP f = root.FileF(); f; f = f->NextFile()) list.push_back(f);
  EXPECT_EQ(NextMatch(list, 0, stray, true), 1);
  EXPECT_EQ(NextMatch(list, 1, stray, true), 3);
  EXPECT_EQ(NextMatch(list, 3, stray, true), 1);
}

TEST(Utf8Search, ListAndArchiveSearchesFoldTheSameWay) {
  RootO root;
  root.AddDir(
      "\xc3\x9c"
      "BERSICHT",
      "Directory");
  root.AddFile("readme", "plain text", 1);
  root.AddFile("lied.mp3",
               "\xc3\x9c"
               "ber alles",
               2);
  for (int i = 0; i < 100; ++i) root.AddFile("f" + std::to_string(i), "filler", i);
  root.AddFile("last.txt",
               "ganz \xc3\xbc"
               "ber",
               3);
  const std::string sub =
      "\xc3\xbc"
      "ber";

  std::vector<std::string> found;
  for (ItemP i : FindAll(root, sub, true)) found.emplace_back(i->Name());
  EXPECT_EQ(found, (std::vector<std::string>{"\xc3\x9c"
                                             "BERSICHT",
                                             "lied.mp3", "last.txt"}));
  EXPECT_EQ(FindAll(root, sub, false).size(), 1u) << "only the exact bytes";

  std::vector<ItemP> list;
  for (DirP d = root.DirF(); d; d = d->NextDir()) list.push_back(d);
  for (FileP f = root.FileF(); f; f = f->NextFile()) list.push_back(f);
  EXPECT_EQ(NextMatch(list, 0, sub, true), 2);
  EXPECT_EQ(NextMatch(list, 2, sub, true), static_cast<int64_t>(list.size()) - 1);
  EXPECT_EQ(NextMatch(list, static_cast<int64_t>(list.size()) - 1, sub, true), 0);
  EXPECT_EQ(NextMatch(list, 0, sub, false), static_cast<int64_t>(list.size()) - 1);
  // Not a directory's own list: entry by entry, folded the same.
  std::vector<ItemP> some(list.begin() + 1, list.end());
  EXPECT_EQ(NextMatch(some, 0, sub, true), 1);
}

TEST(FirstCharacters, CountsBytesOrUtf8Characters) {
  const std::string text = "a\xc3\xa9\xe6\x97\xa5\xe9z";  // a, é, 日, a stray byte, z
  EXPECT_EQ(FirstCharacters(text, 3, false), text.substr(0, 3));
  EXPECT_EQ(FirstCharacters(text, 3, true), text.substr(0, 6));
  EXPECT_EQ(FirstCharacters(text, 4, true), text.substr(0, 7));
  EXPECT_EQ(FirstCharacters(text, 9, true), text);
  EXPECT_EQ(FirstCharacters(text.substr(0, 2), 5, true), text.substr(0, 2)) << "cut sequence";
  EXPECT_EQ(FirstFolded("\xc3\xa9t\xc3\xa9"), U'\u00e9');
  EXPECT_EQ(FirstFolded("\xc3\x89t\xc3\xa9"), U'\u00e9');
  EXPECT_EQ(FirstFolded("abc"), U'A');
  EXPECT_EQ(FirstFolded(""), 0u);
}

}  // namespace
}  // namespace xov::tree
