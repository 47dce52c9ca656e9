// FILES.GET's entry lines for entries as the index wrote them: a whole
// description cut to its first 54 characters (characters, not bytes, in a
// UTF-8 index), and a long name alone on its line with the description its
// size line holds.
#include <gtest/gtest.h>

#include <string>

#include "index/parser.h"
#include "selection/selection_format.h"
#include "support/temp_dir.h"
#include "tree/item.h"

namespace xov::selection {
namespace {

// The entry line of the first file of the index `bytes`.
std::string FirstEntryLine(const std::string& bytes, bool utf8) {
  test_support::TempFile file(bytes);
  index::InputO in;
  EXPECT_TRUE(in.Open(file.Path()));
  tree::RootO root;
  index::InitRoot(root, in);
  if (root.FileF() == nullptr) return "no file";
  return EntryLine("/pub", *root.FileF(), utf8);
}

TEST(EntryLine, KeepsTheFirst54CharactersOfAWholeDescription) {
  std::string desc300;
  for (int i = 0; desc300.size() < 300; ++i) desc300 += "w" + std::to_string(i) + " ";
  desc300.resize(300);
  std::string e54;  // 54 two-byte characters
  for (int i = 0; i < 60; ++i) e54 += "\xc3\xa9";
  const std::string path = "/pub/long.txt" + std::string(26, ' ') + ";";
  const std::string entry = "long.txt             12  ";
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
    std::string line;
  } cases[] = {
      {"300 characters", entry + desc300 + "\n", false, path + desc300.substr(0, 54) + "\r\n"},
      {"exactly 54", entry + desc300.substr(0, 54) + "\n", false,
       path + desc300.substr(0, 54) + "\r\n"},
      {"UTF-8: 54 characters", entry + e54 + "\n", true, path + e54.substr(0, 108) + "\r\n"},
      {"the same bytes in code page 437: 54 bytes", entry + e54 + "\n", false,
       path + e54.substr(0, 54) + "\r\n"},
      {"long name alone: its size line's description",
       "long.txt\n" + std::string(21, ' ') + "12  from the size line\n", false,
       path + "from the size line\r\n"},
      {"long name alone of 30 characters: never its own tail",
       "info-zip_unzip512_os2_32bit.zip\n" + std::string(17, ' ') + "123456  Info-ZIP UnZip 5.12\n",
       false,
       "/pub/info-zip_unzip512_os2_32bit.zip" + std::string(3, ' ') + ";Info-ZIP UnZip 5.12\r\n"},
      {"a short name line with a blank keeps its own (empty) description",
       "short x\n" + std::string(21, ' ') + "12  not this one\n", false,
       "/pub/short" + std::string(29, ' ') + ";\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstEntryLine(c.bytes, c.utf8), c.line) << c.name;
}

}  // namespace
}  // namespace xov::selection
