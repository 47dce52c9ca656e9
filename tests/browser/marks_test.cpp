// The pick mark: files picked this run and files FILES.GET listed at start
// show character 251 in the first blank after their size, in the row's
// colours, in every view; nothing else on the row moves.
#include "browser/marks.h"

#include <string>
#include <vector>

#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

using MarksTest = BrowserTest;

TEST_F(MarksTest, APickedFileIsMarkedInItsRowsColoursAndPickedAgainStillAppends) {
  AddNumberedFiles(root, 3);
  screen.Type("\r");  // f000; the bar moves on
  screen.Press(Up);   // back on f000
  screen.Type("\r");
  Browse();
  const auto& fr = screen.frames();
  const Frame& after_pick = fr[1];
  EXPECT_EQ(after_pick.Row(1), "f000                  1\xFB desc f000" + std::string(46, ' '));
  EXPECT_EQ(after_pick.Attr(24, 1), 0x17);
  EXPECT_EQ(after_pick.Chr(24, 2), ' ') << "f001 is not marked";
  const Frame& on_bar = fr[2];
  EXPECT_EQ(on_bar.Chr(24, 1), 251);
  EXPECT_EQ(on_bar.Attr(24, 1), 0x71) << "in the bar's colours";
  EXPECT_EQ(appended, (std::vector<std::string>{"/f000", "/f000"}));
}

TEST_F(MarksTest, AFailedAppendMarksNothing) {
  AddNumberedFiles(root, 3);
  append_failure = "Disk full";
  screen.Type("\r");
  screen.Type(" ");  // closes the message
  Browse();
  EXPECT_EQ(screen.frames().back().Chr(24, 1), ' ');
}

TEST_F(MarksTest, TheMarkTakesTheFirstBlankAfterALongNamesSize) {
  root.AddFile("abcdefghijklmnopqrst", "twenty", 100 * 1024);
  root.AddFile(std::string(32, 'n'), std::string(54, 'd'), 1024);
  screen.Type("\r\r");
  Browse();
  const Frame& f = screen.frames().back();
  EXPECT_EQ(f.Cols(1, 1, 32), "abcdefghijklmnopqrst 100\xFB twenty");
  // Pushed to column 35, the mark still sits before the description.
  EXPECT_EQ(f.Cols(2, 32, 38), "n 1\xFB dd");
  EXPECT_EQ(f.Chr(80, 2), 'd') << "the row is cut at column 80 as before";
}

TEST_F(MarksTest, ListedPathsMarkTheFilesTheyName) {
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::string base_dir;
    bool top, deep, other;
  } cases[] = {
      {"no host: paths from the root", {"/top.txt", "/a/b/deep.zip"}, "", true, true, false},
      {"host and directory: its prefix stripped",
       {"/pub/a/b/deep.zip"},
       "/pub",
       false,
       true,
       false},
      {"another base directory names nothing here",
       {"/a/b/deep.zip", "/x/top.txt"},
       "/pub",
       false,
       false,
       false},
      {"a base directory that only begins like this run's names nothing here",
       {"/pa/b/deep.zip", "/ptop.txt"},
       "/p",
       false,
       false,
       false},
      {"paths that name no entry are ignored",
       {"/a/b/none.zip", "/a/top.txt", "/a/b", "/a", "", "deep.zip", "/a/b/deep.zip/"},
       "",
       false,
       false,
       false},
      {"a directory's name is no file", {"/a/b/other"}, "", false, false, true},
      {"several files of one directory, one listed twice",
       {"/a/b/other", "/a/b/deep.zip", "/a/b/other"},
       "",
       false,
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    root.AddDir("a", "");
    root.FindDir("a/b")->AddFile("deep.zip", "", 1);
    root.FindDir("a/b")->AddFile("other", "", 1);
    root.FindDir("a/b")->AddDir("other", "");
    root.AddFile("top.txt", "", 1);
    MarkListed(root, c.paths, c.base_dir);
    tree::DirP b = root.FindDir("a/b");
    EXPECT_EQ(IsMarked(*root.FileF()), c.top);
    EXPECT_EQ(IsMarked(*b->FileF()), c.deep);
    EXPECT_EQ(IsMarked(*b->FileL()), c.other);
  }
}

// An index may list a name twice in one directory; a listed path names the
// first, as a pick's lookup of that path would.
TEST_F(MarksTest, AListedNameOfTwoFilesMarksTheFirst) {
  root.AddFile("dup.zip", "first", 1);
  root.AddFile("dup.zip", "second", 1);
  const std::vector<std::string> listed = {"/dup.zip"};
  MarkListed(root, listed, "");
  EXPECT_TRUE(IsMarked(*root.FileF()));
  EXPECT_FALSE(IsMarked(*root.FileL()));
}

// The lookup behind the marks and the pick list: each path's file in the
// paths' order, a path given twice and paths of one directory in any order
// each find theirs, and a path that names nothing gives none.
TEST_F(MarksTest, FilesAtPathsGivesEachPathsFileInOrder) {
  root.AddDir("d", "");
  tree::DirP d = root.FindDir("d");
  d->AddFile("x.zip", "", 1);
  d->AddFile("y.zip", "", 1);
  d->AddFile("x.zip", "second of the name", 1);
  root.AddFile("top.txt", "", 1);
  const tree::FileO* x = d->FileF();
  const tree::FileO* y = x->NextFile();
  const std::vector<std::string> paths = {"/pub/d/y.zip", "/pub/top.txt",   "/pub/d/none",
                                          "/pub/d/x.zip", "/other/top.txt", "/pub/d/y.zip"};
  const std::vector<const tree::FileO*> files = FilesAtPaths(root, paths, "/pub");
  EXPECT_EQ(files, (std::vector<const tree::FileO*>{y, root.FileF(), nullptr, x, nullptr, y}));
  for (size_t k = 0; k < paths.size(); ++k)
    EXPECT_EQ(files[k], FileAtPath(root, paths[k], "/pub")) << paths[k];
}

TEST_F(MarksTest, MarksShowInEveryViewTheFoundListIncluded) {
  root.AddDir("deep", "");
  root.FindDir("deep")->AddFile("hit.zip", "the one", 2048);
  root.FindDir("deep")->AddFile("miss.zip", "", 2048);
  const std::vector<std::string> listed = {"/deep/miss.zip"};
  MarkListed(root, listed, "");
  screen.Press(AltG);
  screen.Type(".zip\r");
  screen.Type("\r");  // picks hit.zip from the found list
  screen.Type("\b");
  screen.Type("\r");  // into deep itself
  Browse();
  const auto& fr = screen.frames();
  const Frame& found = fr[fr.size() - 3];  // as Backspace is read
  EXPECT_EQ(found.Cols(1, 1, 10), "hit.zip   ");
  EXPECT_EQ(found.Chr(24, 1), 251);
  EXPECT_EQ(found.Chr(24, 2), 251);
  const Frame& own_dir = fr.back();
  EXPECT_EQ(own_dir.Cols(25, 22, 26), "/deep");
  EXPECT_EQ(own_dir.Chr(24, 1), 251);
  EXPECT_EQ(own_dir.Chr(24, 2), 251);
  EXPECT_EQ(appended, (std::vector<std::string>{"/deep/hit.zip"}));
}

}  // namespace
}  // namespace xov::browser::testing
