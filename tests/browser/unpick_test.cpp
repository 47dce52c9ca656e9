// Insert and Delete in the list over a real FILES.GET: a pick made, taken
// back, and a pick listed at the start taken out, with the file's bytes
// compared whole; the keys that only ring; a failure told in the window.
#include <string>
#include <vector>

#include "browser/marks.h"
#include "browser/picks.h"
#include "browser/presenter.h"
#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "selection/selection_file.h"
#include "support/selection_lines.h"
#include "support/temp_dir.h"

namespace xov::browser::testing {
namespace {

using namespace console;
using test_support::EntryLine;
using test_support::ReadWhole;
using test_support::TempDir;
using test_support::WriteWhole;

// The browser wired to a FILES.GET in a scratch directory as the program
// wires it, for the server b.org: with the base directory /pub.
class UnpickTest : public BrowserTest {
 protected:
  void TearDown() override {
    sf.Close();
    ResetPickStore();
    BrowserTest::TearDown();
  }
  // Prepares the file holding `before`, marks what it lists, and browses.
  void BrowseWith(const std::string& before) {
    WriteWhole(path, before);
    ASSERT_EQ(sf.Prepare("b.org:", "/pub", path), "");
    InstallPresenter([this](const tree::FileO& f) { return sf.Append(f); });
    InstallPickStore([this](std::string_view p) { return sf.Unpick(p); },
                     [this](std::vector<std::string>& paths) { return sf.Picks(paths); },
                     sf.BaseDir());
    MarkListed(root, sf.ListedAtStart(), sf.BaseDir());
    Browse();
  }
  std::string BarName(const Frame& f) { return f.BarRow() ? f.Cols(f.BarRow(), 1, 4) : ""; }

  TempDir dir;
  const std::string path = dir.File("FILES.GET");
  selection::SelectionFile sf;
};

// Three servers' groups, a note written by hand and CR LF line ends: only
// our group's line of the file changes.
const std::string Others =
    "a.org:\r\n" + EntryLine("/pub/f001", "desc f001") + "fetch these at night\r\n";
const std::string Third = "c.org:\r\n" + EntryLine("/pub/f001", "desc f001");

TEST_F(UnpickTest, InsertPicksThenTakesBackAndTheBarMovesOn) {
  AddNumberedFiles(root, 3);
  screen.Press(Ins);  // f000 picked, bar on f001
  screen.Press(Up);
  screen.Press(Ins);  // f000 unpicked, bar on f001
  BrowseWith(Others + "b.org:\r\n" + Third);
  const auto& fr = screen.frames();
  EXPECT_EQ(BarName(fr[1]), "f001");
  EXPECT_EQ(fr[1].Chr(24, 1), MarkChr) << "picked as Enter picks";
  EXPECT_EQ(BarName(fr[3]), "f001");
  EXPECT_EQ(fr[3].Chr(24, 1), ' ') << "the mark is gone";
  // The header this run wrote at its start stays; only the line went.
  EXPECT_EQ(ReadWhole(path), Others + "b.org:\r\n" + Third + "b.org:\r\n");
}

TEST_F(UnpickTest, DeleteTakesOutAPickListedAtTheStartAndTheBarStays) {
  AddNumberedFiles(root, 3);
  screen.Press(Down);
  screen.Press(Del);
  const std::string ours = "b.org:\r\n" + EntryLine("/pub/f001", "desc f001") +
                           EntryLine("/pub/f002", "desc f002") +
                           EntryLine("/pub/f001", "picked twice, described by hand");
  BrowseWith(Others + ours + Third);
  const auto& fr = screen.frames();
  EXPECT_EQ(fr[1].Chr(24, 2), MarkChr) << "listed at the start";
  EXPECT_EQ(BarName(fr[2]), "f001");
  EXPECT_EQ(fr[2].Chr(24, 2), ' ');
  EXPECT_EQ(fr[2].Chr(24, 3), MarkChr) << "f002 is still picked";
  EXPECT_EQ(fr[2].bells, 0);
  EXPECT_EQ(ReadWhole(path),
            Others + "b.org:\r\n" + EntryLine("/pub/f002", "desc f002") + Third + "b.org:\r\n");
}

TEST_F(UnpickTest, DirectoriesAndFilesNotPickedRingAndChangeNothing) {
  root.AddDir("sub", "");
  AddNumberedFiles(root, 2);
  screen.Press(Ins);  // on the directory
  screen.Press(Del);
  screen.Press(Down);
  screen.Press(Del);  // on f000, not picked
  const std::string before = Others + "b.org:\r\n" + Third;
  BrowseWith(before);
  const auto& fr = screen.frames();
  EXPECT_EQ(fr.back().bells, 3);
  EXPECT_EQ(BarName(fr[2]), "sub ") << "Insert on a directory does not move the bar";
  EXPECT_EQ(BarName(fr.back()), "f000");
  EXPECT_EQ(fr.back().Row(1).substr(0, 3), "sub") << "and opens nothing";
  EXPECT_EQ(ReadWhole(path), before + "b.org:\r\n") << "only the start's header";
}

// The unpick fails: its reason in the message window, the mark kept, the
// bar where it was.
TEST_F(UnpickTest, AFailureIsToldAndTheMarkStays) {
  AddNumberedFiles(root, 2);
  screen.Press(Ins);
  screen.Press(Up);
  screen.Press(Del);
  screen.Type(" ");  // closes the message
  InstallPickStore([](std::string_view) { return std::string("Permission denied"); },
                   [](std::vector<std::string>&) { return std::string(); }, "");
  Browse();
  const auto& fr = screen.frames();
  EXPECT_EQ(fr[3].Cols(11, 18, 46), "Could not write to FILES.GET:");
  EXPECT_EQ(fr[3].Cols(12, 18, 34), "Permission denied");
  EXPECT_EQ(fr[3].bells, 1);
  EXPECT_EQ(BarName(fr.back()), "f000");
  EXPECT_EQ(fr.back().Chr(24, 1), MarkChr);
  EXPECT_EQ(appended, std::vector<std::string>{"/f000"});
}

}  // namespace
}  // namespace xov::browser::testing
