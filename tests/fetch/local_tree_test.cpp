// The walk below the output directory: directories made on the way, and
// symbolic links already there that would lead a file outside refused.
#include "fetch/local_tree.h"
#include "fetch/resume_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace xov::fetch {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Each test gets a fresh scratch directory in which outside is a sibling of out. The constructor
// makes outside but leaves out missing, so a test that needs links or files under out must first
// create it, and the others show that the tree makes it.
class LocalTreeTest : public ::testing::Test {
 protected:
  LocalTreeTest() : out(scratch.File("out")), outside(scratch.File("outside")) {
    fs::create_directories(outside);
  }
  // Returns the error for a path that must not be placed. A placement is recorded as a failure
  // without ending the test, and the empty PlaceError returned then lets the caller's loop go on
  // to its next path.
  PlaceError Refusal(const LocalTree& tree, const std::string& rel) {
    auto r = tree.Place(rel);
    if (!std::holds_alternative<PlaceError>(r)) {
      ADD_FAILURE() << rel << " was placed";
      return {};
    }
    return std::get<PlaceError>(r);
  }
  // Must stay declared before out and outside: members are built in declaration order, and both
  // are initialized from scratch.File.
  TempDir scratch;
  std::string out;
  std::string outside;
};

TEST_F(LocalTreeTest, MakesTheOutputDirectoryAndTheDirectoriesOnTheWay) {
  LocalTree tree(out + "/deep/er");
  auto r = tree.Place("pub/os2/zip.zip");
  ASSERT_TRUE(std::holds_alternative<FilePlace>(r));
  EXPECT_EQ(std::get<FilePlace>(r).name, "zip.zip");
  EXPECT_TRUE(fs::is_directory(out + "/deep/er/pub/os2"));
}

TEST_F(LocalTreeTest, LinkLeadingOutsideIsRefusedAndNothingIsMadeThere) {
  fs::create_directories(out);
  fs::create_directory_symlink(outside, out + "/pub");
  fs::create_directory_symlink("/", out + "/root");
  LocalTree tree(out);
  // The link is the last directory, then a parent of a directory still to be made, then a link to
  // the root that leads to /tmp.
  for (const char* rel : {"pub/a.zip", "pub/new/a.zip", "root/tmp/a.zip"}) {
    PlaceError e = Refusal(tree, rel);
    EXPECT_TRUE(e.refused) << rel;
    EXPECT_NE(e.reason.find("outside"), std::string::npos) << e.reason;
  }
  // Fails if the walk made "new" through the link before refusing.
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(LocalTreeTest, LinkStayingInsideIsFollowed) {
  fs::create_directories(out + "/real");
  // The relative target is resolved from the directory holding the link, so alias means out/real.
  fs::create_directory_symlink("real", out + "/alias");
  LocalTree tree(out);
  EXPECT_TRUE(std::holds_alternative<FilePlace>(tree.Place("alias/sub/a.zip")));
  EXPECT_TRUE(fs::is_directory(out + "/real/sub"));
}

TEST_F(LocalTreeTest, LinkInPlaceOfTheFileOrItsPartIsRefused) {
  fs::create_directories(out + "/pub");
  // The targets do not exist, so a check that follows links would see nothing here. The link
  // itself must be noticed.
  fs::create_symlink(outside + "/x", out + "/pub/a.zip");
  fs::create_symlink(outside + "/y", out + "/pub/" + TempName("b.zip"));
  LocalTree tree(out);
  EXPECT_TRUE(Refusal(tree, "pub/a.zip").refused);
  EXPECT_TRUE(Refusal(tree, "pub/b.zip").refused);
  fs::create_symlink(outside + "/z", out + "/pub/" + RecordName("c.zip"));
  EXPECT_TRUE(Refusal(tree, "pub/c.zip").refused);
}

TEST_F(LocalTreeTest, TreeDeeperThanThePathLimitIsPlaced) {
  // 40 directories of 120 bytes: about 4,900 bytes, past PATH_MAX.
  std::string rel;
  // Each name is well below the usual 255-byte limit for one name; it is the joined path that is
  // too long for a single system call.
  for (int i = 0; i < 40; ++i) rel += std::string(120, static_cast<char>('a' + i % 26)) + "/";
  rel += "f.zip";
  LocalTree tree(out);
  auto r = tree.Place(rel);
  ASSERT_TRUE(std::holds_alternative<FilePlace>(r)) << std::get<PlaceError>(r).reason;
  EXPECT_EQ(std::get<FilePlace>(r).name, "f.zip");
}

TEST_F(LocalTreeTest, NameLongerThanTheSystemTakesFailsWithItsReason) {
  LocalTree tree(out);
  // 300 bytes exceed the usual limit for one name. That is a system error, not a refusal, so
  // refused stays false; pub, made before the long name was reached, remains and is empty.
  PlaceError e = Refusal(tree, "pub/" + std::string(300, 'n') + "/a.zip");
  EXPECT_FALSE(e.refused);
  EXPECT_NE(e.reason.find("File name too long"), std::string::npos) << e.reason;
  EXPECT_TRUE(fs::is_empty(out + "/pub"));
}

TEST_F(LocalTreeTest, FileInPlaceOfADirectoryIsRefused) {
  fs::create_directories(out);
  test_support::WriteWhole(out + "/pub", "a file");
  LocalTree tree(out);
  PlaceError e = Refusal(tree, "pub/a.zip");
  EXPECT_EQ(e.reason, "pub is not a directory");
}

TEST_F(LocalTreeTest, UnusableOutputDirectoryThrows) {
  test_support::WriteWhole(scratch.File("file"), "x");
  EXPECT_THROW(LocalTree(scratch.File("file")), std::runtime_error);
}

}  // namespace
}  // namespace xov::fetch
