// Alt-G's rows on a wide screen end with the directory of their entry,
// dimmed and cut from the left when long; at 80 columns, and in a
// directory's own view, rows stay as they are.
#include <string>

#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

class FoundPlacesTest : public BrowserTest {
 protected:
  explicit FoundPlacesTest(int cols) : BrowserTest(25, cols) {}
  // Four readme.txt: in the root, in /a, in /a/b and deep down a long path.
  void MakeTree() {
    root.AddFile("readme.txt", "top", 10);
    root.AddDir("a", "");
    tree::DirO& a = *root.DirF();
    a.AddFile("readme.txt", "in a, and a description as long as a description may be, to the end",
              10);
    a.AddDir("b", "");
    a.DirF()->AddFile("readme.txt", "in b", 10);
    tree::DirO* deep = root.FindDir("long_directory_name/another_long_one/and_a_third_level");
    deep->AddFile("readme.txt", "deep", 10);
  }
  // The found list of "readme", as it is shown.
  Frame Found() {
    MakeTree();
    screen.Press(AltG);
    screen.Type("readme\r");
    Browse();
    return screen.frames().back();  // as the found list reads its first key
  }
};

class FoundPlacesAt120 : public FoundPlacesTest {
 protected:
  FoundPlacesAt120() : FoundPlacesTest(120) {}
};
class FoundPlacesAt100 : public FoundPlacesTest {
 protected:
  FoundPlacesAt100() : FoundPlacesTest(100) {}
};
class FoundPlacesAt80 : public FoundPlacesTest {
 protected:
  FoundPlacesAt80() : FoundPlacesTest(80) {}
};

TEST_F(FoundPlacesAt120, RowsEndWithTheDirectoryDimmed) {
  const Frame f = Found();
  const std::string deep = "/long_directory_name/another_long_one/and_a_third_level";
  // 39 cells, columns 82-120, the path's end after "...".
  const struct {
    int row;
    std::string where;
  } rows[] = {{1, "/"}, {2, "/a"}, {3, "/a/b"}, {4, "..." + deep.substr(deep.size() - 36)}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    const int from = 121 - static_cast<int>(r.where.size());
    EXPECT_EQ(f.Cols(r.row, from, 120), r.where);
    EXPECT_EQ(f.Chr(from - 1, r.row), ' ') << "a blank before it";
    EXPECT_EQ(f.Attr(120, r.row), r.row == 1 ? 0x78 : 0x18) << "dark gray, on the bar's gray";
  }
  EXPECT_EQ(f.Cols(2, 1, 10), "readme.txt");
  EXPECT_EQ(f.Attr(1, 1), 0x71) << "the rest of the bar as it was";
}

TEST_F(FoundPlacesAt100, TheRoomIsNineteenCells) {
  const Frame f = Found();
  EXPECT_EQ(f.Cols(4, 82, 100), "...nd_a_third_level");
  EXPECT_EQ(f.Cols(3, 97, 100), "/a/b");
}

TEST_F(FoundPlacesAt80, RowsStayAsTheyAre) {
  const Frame f = Found();
  for (int row : {1, 3, 4}) EXPECT_EQ(f.Cols(row, 30, 80), std::string(51, ' ')) << row;
  const std::string desc = "in a, and a description as long as a description may be, to the end";
  EXPECT_EQ(f.Cols(2, 26, 80), desc.substr(0, 54) + " ") << "the description as in its directory";
}

TEST_F(FoundPlacesAt120, ADirectorysOwnViewNamesNoPlaces) {
  MakeTree();
  Browse();
  const Frame& f = screen.frames().at(0);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(f.Cols(row, 30, 120), std::string(91, ' ')) << row;
}

}  // namespace
}  // namespace xov::browser::testing
