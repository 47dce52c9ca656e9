// Unpicking: the entry lines of one path leave this run's server's groups
// and every other byte of FILES.GET stays; the rewrite is whole or nothing,
// keeps the file's permissions, and loses no other program's pick.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "selection/selection_file.h"
#include "selection/selection_format.h"
#include "selection_fixture.h"
#include "support/as_ordinary_user.h"
#include "tree/item.h"

namespace xov::selection {
namespace {

using test_support::AsOrdinaryUser;

class UnpickTest : public SelectionFixture {
 protected:
  // After a failed unpick: FILES.GET holds `before` and no temporary file
  // is left beside it.
  void ExpectUnchanged(const std::string& before) {
    EXPECT_EQ(ReadWhole(path_), before);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) ++files, (void)e;
    EXPECT_EQ(files, 1u);
  }
};

const std::string F = EntryLine("/pub/x/f.zip", "the file");
const std::string F2 = EntryLine("/pub/x/f.zip2", "a longer name");
const std::string G = EntryLine("/pub/x/g.zip", "another file");
const std::string FEdited = "/pub/x/f.zip" + std::string(40, ' ') + ";described by hand\r\n";

struct UnpickCase {
  const char* what;
  std::string before;
  std::string after;  // unpicking /pub/x/f.zip for b.org:
};

const UnpickCase UnpickCases[] = {
    {"three servers' groups: only ours loses the line",
     "a.org:\r\n" + F + "b.org:\r\n" + F + G + "c.org:\r\n" + F,
     "a.org:\r\n" + F + "b.org:\r\n" + G + "c.org:\r\n" + F},
    {"every line of the path in every group of ours",
     "b.org:\r\n" + F + F + "a.org:\r\n" + F + "b.org:\r\n" + G + F,
     "b.org:\r\na.org:\r\n" + F + "b.org:\r\n" + G},
    {"a hand edit: a note, a changed description, blanks",
     "b.org:   ;my mirror\r\nfetch these first\r\n" + FEdited + G + "\r\n",
     "b.org:   ;my mirror\r\nfetch these first\r\n" + G + "\r\n"},
    {"note lines stay, a path in a name that only begins alike stays",
     "b.org:\r\nsee /pub/x/f.zip\r\n" + F2 + F, "b.org:\r\nsee /pub/x/f.zip\r\n" + F2},
    {"an empty line does not end a group", "b.org:\r\n" + G + "\r\n" + F,
     "b.org:\r\n" + G + "\r\n"},
    {"CR alone and LF inside a line stay as they were",
     "b.org:\r" + G.substr(0, G.size() - 2) + "\r" + F.substr(0, F.size() - 2) + "\r" +
         "odd\nline\r\n",
     "b.org:\r" + G.substr(0, G.size() - 2) + "\r" + "odd\nline\r\n"},
    {"an unended last line goes whole", "b.org:\r\n" + G + F.substr(0, F.size() - 2),
     "b.org:\r\n" + G},
    {"a group named in capitals is another server's", "B.ORG:\r\n" + F, "B.ORG:\r\n" + F},
    {"lines before any header stay", F + "b.org:\r\n" + G, F + "b.org:\r\n" + G},
    {"a Ctrl-Z after the last line stays", "b.org:\r\n" + F + G + "\x1a",
     "b.org:\r\n" + G + "\x1a"},
};

TEST_F(UnpickTest, TakesOutOnlyThePathsLinesInOurGroups) {
  for (const UnpickCase& c : UnpickCases) {
    SCOPED_TRACE(c.what);
    // The file as another program or a hand edit left it after the start:
    // the unpick reads it afresh.
    ASSERT_EQ(sf_.Prepare("b.org:", "/pub", path_), "");
    WriteWhole(path_, c.before);
    EXPECT_EQ(sf_.Unpick("/pub/x/f.zip"), "");
    EXPECT_EQ(ReadWhole(path_), c.after);
    sf_.Close();
    std::filesystem::remove(path_);
  }
}

TEST_F(UnpickTest, WithoutSuchALineTheFileIsNotWritten) {
  WriteWhole(path_, "b.org:\r\n" + G + "a.org:\r\n" + F);
  ASSERT_EQ(sf_.Prepare("a.org:", "/pub", path_), "");
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  EXPECT_EQ(sf_.Unpick("/pub/x/g.zip"), "");
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadWhole(path_), "b.org:\r\n" + G + "a.org:\r\n" + F);
  // A file gone meanwhile has nothing to take out.
  std::filesystem::remove(path_);
  EXPECT_EQ(sf_.Unpick("/pub/x/f.zip"), "");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(UnpickTest, KeepsPermissionsLeavesNoTemporaryFileAndAppendsAfter) {
  WriteWhole(path_, "b.org:\r\n" + F + G);
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  ASSERT_EQ(sf_.Prepare("b.org:", "/pub", path_), "");
  EXPECT_EQ(sf_.Unpick("/pub/x/f.zip"), "");
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) ++files, (void)e;
  EXPECT_EQ(files, 1u) << "no temporary file beside it";
  // The next pick goes into the new file.
  tree::RootO root;
  root.AddFile("h.zip", "later", 1);
  EXPECT_EQ(sf_.Append(*root.FileF()), "");
  EXPECT_EQ(ReadWhole(path_), "b.org:\r\n" + G + EntryLine("/pub/h.zip", "later"));
}

// A hand edit from a Unix editor leaves the last line ended by LF alone,
// which the reading counts as part of the line: a pick made after it must
// still be one this run can list and take back.
TEST_F(UnpickTest, APickAfterALineEndedByLfAloneCanBeTakenBack) {
  WriteWhole(path_, "a.org:\r\nmy note\n");
  ASSERT_EQ(sf_.Prepare("b.org:", "/pub", path_), "");
  tree::RootO root;
  root.AddFile("h.zip", "later", 1);
  ASSERT_EQ(sf_.Append(*root.FileF()), "");
  std::vector<std::string> paths;
  EXPECT_EQ(sf_.Picks(paths), "");
  EXPECT_EQ(paths, (std::vector<std::string>{"/pub/h.zip"}));
  EXPECT_EQ(sf_.Unpick("/pub/h.zip"), "");
  const std::string after = ReadWhole(path_).value_or("");
  EXPECT_EQ(after.find("/pub/h.zip"), std::string::npos) << after;
}

TEST_F(UnpickTest, ASymbolicLinkStaysOneAndItsTargetChanges) {
  const std::string target = dir_.File("picks.txt");
  WriteWhole(target, "b.org:\r\n" + F + G);
  ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0);
  ASSERT_EQ(sf_.Prepare("b.org:", "/pub", path_), "");
  EXPECT_EQ(sf_.Unpick("/pub/x/f.zip"), "");
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(ReadWhole(target), "b.org:\r\n" + G);
}

// Another run picks after this one read the file at its start, and
// another run holding the file open appends after this one's rewrite:
// every pick of theirs is in the new file.
TEST_F(UnpickTest, AnotherRunsPicksBeforeAndAfterTheRewriteStay) {
  WriteWhole(path_, "b.org:\r\n" + F);
  ASSERT_EQ(sf_.Prepare("b.org:", "/pub", path_), "");
  SelectionFile other;
  ASSERT_EQ(other.Prepare("b.org:", "/pub", path_), "");
  tree::RootO root;
  root.AddDir("x", "");
  root.DirF()->AddFile("g.zip", "another file", 1);
  root.AddFile("h.zip", "later", 1);
  ASSERT_EQ(other.Append(*root.DirF()->FileF()), "");  // between our read and our write
  EXPECT_EQ(sf_.Unpick("/pub/x/f.zip"), "");
  EXPECT_EQ(ReadWhole(path_), "b.org:\r\n" + G);
  ASSERT_EQ(other.Append(*root.FileF()), "");  // its descriptor leads to the old file
  EXPECT_EQ(ReadWhole(path_), "b.org:\r\n" + G + EntryLine("/pub/h.zip", "later"));
  other.Close();
}

// An append that waits for the lock while another program unpicks, and so
// opened the file that is renamed away meanwhile, lands in the new file.
TEST_F(UnpickTest, AnAppendWaitingForTheLockFollowsTheRename) {
  WriteWhole(path_, "b.org:\r\n" + F);
  ASSERT_EQ(sf_.Prepare("b.org:", "/pub", path_), "");
  tree::RootO root;
  root.AddFile("h.zip", "later", 1);
  const int held = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::string why = "not run";
  std::thread appender([&] { why = sf_.Append(*root.FileF()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string fresh = dir_.File("new");
  WriteWhole(fresh, "b.org:\r\n");
  ASSERT_EQ(::rename(fresh.c_str(), path_.c_str()), 0);
  ::flock(held, LOCK_UN);
  appender.join();
  ::close(held);
  EXPECT_EQ(why, "");
  EXPECT_EQ(ReadWhole(path_), "b.org:\r\n" + EntryLine("/pub/h.zip", "later"));
}

// Writes `before` as a FILES.GET anyone may write, then as an ordinary user
// prepares it, puts `obstacle` in the way (its report: what failed) and
// unpicks f.zip; the report.
std::string UnpickPastObstacle(const std::string& path, const std::string& dir,
                               const std::string& before,
                               const std::function<std::string()>& obstacle) {
  WriteWhole(path, before);
  ::chmod(path.c_str(), 0666);
  return AsOrdinaryUser(dir, [&] {
    SelectionFile sf;
    if (std::string why = sf.Prepare("b.org:", "/pub", path); !why.empty())
      return "prepare: " + why;
    if (std::string why = obstacle(); !why.empty()) return why;
    return sf.Unpick("/pub/x/f.zip");
  });
}

// No room for the new file: the reason, and FILES.GET as it was.
TEST_F(UnpickTest, AReadOnlyDirectoryFailsWithNothingChanged) {
  const std::string before = "b.org:\r\n" + F + G;
  const std::string report = UnpickPastObstacle(path_, dir_.Path(), before, [&] {
    return ::chmod(dir_.Path().c_str(), 0555) != 0 ? std::string("chmod failed") : std::string();
  });
  EXPECT_EQ(report, std::strerror(EACCES));
  ExpectUnchanged(before);
}

// The new file cannot be written whole (a full disk, here a size limit):
// the reason, FILES.GET as it was, no part of the new file left.
TEST_F(UnpickTest, AFailedWriteOfTheNewFileChangesNothing) {
  const std::string before = "b.org:\r\n" + F + G + G + G;
  const std::string report = UnpickPastObstacle(path_, dir_.Path(), before, [] {
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = 20;
    return ::setrlimit(RLIMIT_FSIZE, &lim) != 0 ? std::string("setrlimit failed") : std::string();
  });
  EXPECT_EQ(report, std::strerror(EFBIG));
  ExpectUnchanged(before);
}

TEST_F(UnpickTest, PicksListsOurServersPathsOnceInFileOrder) {
  WriteWhole(path_, "b.org:\r\n" + G + F + "a.org:\r\n" + EntryLine("/pub/a.zip", "") +
                        "b.org:\r\n" + G + EntryLine("/pub/z.zip", "z"));
  ASSERT_EQ(sf_.Prepare("b.org:", "/pub", path_), "");
  std::vector<std::string> paths = {"stale"};
  EXPECT_EQ(sf_.Picks(paths), "");
  EXPECT_EQ(paths, (std::vector<std::string>{"/pub/x/g.zip", "/pub/x/f.zip", "/pub/z.zip"}));
  std::filesystem::remove(path_);
  EXPECT_EQ(sf_.Picks(paths), "");
  EXPECT_TRUE(paths.empty());
}

}  // namespace
}  // namespace xov::selection
