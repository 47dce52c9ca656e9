// The entry paths FILES.GET held at start under this run's server: which
// lines count as entries of which group, read with the file's line rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "selection/selection_file.h"
#include "selection_fixture.h"
#include "tree/item.h"

namespace xov::selection {
namespace {

using Paths = std::vector<std::string>;

// Writes selection files with known contents, prepares the selection on them and compares
// ListedAtStart with the expected paths in file order. The table covers files read once; the last
// test then appends picks and swaps the file to show that the list is a snapshot taken by Prepare.
// Both tests work through the fixture's sf_ and path_, so the contents have to be in place before
// the Prepare that reads them.
const std::string Deep = "/pub/" + std::string(300, 'd') + "/a.zip";

// The row with Deep expects all 5 + 300 + 6 = 311 characters of the path back, not a shortened
// one.
const struct {
  const char* what;
  std::string before;
  std::string server_line;
  // Paths without their padding: in a line of /a, 38 blanks and ;1 the ';' follows 40 characters,
  // and only /a is expected.
  Paths listed;
} ListCases[] = {
    {"this server's header",
     "h:\r\n" + EntryLine("/pub/a.zip", "one") + EntryLine("/b", ""),
     "h:",
     {"/pub/a.zip", "/b"}},
    {"another server's header", "other:\r\n" + EntryLine("/a.zip", "one"), "h:", {}},
    {"entries before any header",
     EntryLine("/a.zip", "loose") + "h:\r\n" + EntryLine("/b.zip", "mine"),
     "h:",
     {"/b.zip"}},
    {"two groups of this server",
     "h:\r\n" + EntryLine("/a", "1") + "other:\r\n" + EntryLine("/b", "2") + "h:\r\n" +
         EntryLine("/c", "3"),
     "h:",
     {"/a", "/c"}},
    {"a group of another server after this one's",
     "h:\r\n" + EntryLine("/a", "1") + "other:\r\n" + EntryLine("/b", "2"),
     "h:",
     {"/a"}},
    {"header with blanks and a comment", "h:   ;note\r\n" + EntryLine("/a", "1"), "h:", {"/a"}},
    {"header in other capitals", "H:\r\n" + EntryLine("/a", "1"), "h:", {}},
    {"no server named",
     "Unspecified FTP server:\r\n" + EntryLine("/a.zip", "x"),
     "Unspecified FTP server:",
     {"/a.zip"}},
    {"CR alone ends lines",
     "h:\r/a" + std::string(38, ' ') + ";1\r/b" + std::string(38, ' ') + ";2\r",
     "h:",
     {"/a", "/b"}},
    {"LF alone ends no line", "h:\n/a" + std::string(38, ' ') + ";1\n", "h:", {}},
    {"LF alone inside an entry", "h:\r\n/a\nb" + std::string(36, ' ') + ";1\r\n", "h:", {"/a\nb"}},
    {"the group goes on past an empty line",
     "h:\r\n" + EntryLine("/a", "1") + "\r\n" + EntryLine("/b", "2"),
     "h:",
     {"/a", "/b"}},
    {"a ';' in the path before column 40",
     "h:\r\n" + EntryLine("/a;b.zip", "semi; colon"),
     "h:",
     {"/a;b.zip"}},
    {"paths of 38, 39 and 40 characters",
     "h:\r\n" + EntryLine(std::string(38, 'p'), "38") + EntryLine(std::string(39, 'p'), "39") +
         EntryLine(std::string(40, 'p'), "40"),
     "h:",
     {std::string(38, 'p'), std::string(39, 'p'), std::string(40, 'p')}},
    {"a path longer than a line the reader keeps",
     "h:\r\n" + EntryLine(Deep, "deep"),
     "h:",
     {Deep}},
    {"a ';' only before column 40 is no entry", "h:\r\n/a;hand-written\r\n", "h:", {}},
    {"no path before the ';'", "h:\r\n" + std::string(39, ' ') + ";x\r\n", "h:", {}},
    {"a Ctrl-Z inside a line hides no later entry",
     "h:\r\n" + EntryLine("/a", "x\x1ay") + EntryLine("/b\x1a", "") + EntryLine("/c", "3"),
     "h:",
     {"/a", "/b\x1a", "/c"}},
    {"a Ctrl-Z after the last line end", "h:\r\n" + EntryLine("/a", "1") + "\x1a", "h:", {"/a"}},
    {"an unended last entry",
     "h:\r\n" + EntryLine("/a", "1") + "/b" + std::string(38, ' ') + ";2",
     "h:",
     {"/a", "/b"}},
};

using ListedAtStartTest = SelectionFixture;

TEST_F(ListedAtStartTest, Table) {
  for (const auto& c : ListCases) {
    SCOPED_TRACE(c.what);
    WriteWhole(path_, c.before);
    // An empty string means success. ASSERT, because the list would say nothing about this row if
    // the file was not prepared.
    ASSERT_EQ(sf_.Prepare(c.server_line, "/pub", path_), "");
    EXPECT_EQ(sf_.ListedAtStart(), c.listed);
    // Ends this row's run before the next row overwrites the same path.
    sf_.Close();
  }
}

// Only what the file held at start: not this run's picks, not the header it
// wrote, nor what a file made again mid-run holds.
TEST_F(ListedAtStartTest, KeepsWhatTheFileHeldAtStart) {
  tree::RootO root;
  root.AddFile("new.zip", "picked now", 1);
  ASSERT_EQ(sf_.Prepare("h:", "/pub", path_), "");
  EXPECT_EQ(sf_.ListedAtStart(), Paths{}) << "no file";
  sf_.Close();

  WriteWhole(path_, "h:\r\n" + EntryLine("/pub/old.zip", "from before"));
  ASSERT_EQ(sf_.Prepare("h:", "/pub", path_), "");
  ASSERT_EQ(sf_.Append(*root.FileF()), "");
  // new.zip is in the file by now, but it was appended after Prepare.
  EXPECT_EQ(sf_.ListedAtStart(), Paths{"/pub/old.zip"});

  // The replacement is written beside the file and renamed over it, so the path names another file
  // while sf_ is still prepared.
  WriteWhole(path_ + ".new", "h:\r\n" + EntryLine("/pub/other.zip", ""));
  ASSERT_EQ(std::rename((path_ + ".new").c_str(), path_.c_str()), 0);
  ASSERT_EQ(sf_.Append(*root.FileF()), "");
  // The pick goes into the new file, below the h: header already there, with no second header
  // written.
  EXPECT_EQ(ReadWhole(path_),
            "h:\r\n" + EntryLine("/pub/other.zip", "") + EntryLine("/pub/new.zip", "picked now"));
  EXPECT_EQ(sf_.ListedAtStart(), Paths{"/pub/old.zip"});

  // A new preparation reads afresh.
  ASSERT_EQ(sf_.Prepare("h:", "/pub", path_), "");
  // The pick appended above now counts too, because it was in the file when this Prepare read it.
  EXPECT_EQ(sf_.ListedAtStart(), (Paths{"/pub/other.zip", "/pub/new.zip"}));
}

}  // namespace
}  // namespace xov::selection
