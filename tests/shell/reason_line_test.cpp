// The reason lines that follow the messages of an index or a FILES.GET the
// program cannot use.
#include "shell/reason_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/as_ordinary_user.h"
#include "support/scratch_dir.h"

namespace xov::shell {
namespace {

using test_support::ScratchDir;

TEST(ReasonLine, NamesTheProgramTheFileAndTheReason) {
  EXPECT_EQ(ReasonLine("nosuch.txt", "No such file or directory"),
            "xov: nosuch.txt: No such file or directory\r\n");
  EXPECT_EQ(ReasonLine("FILES.GET", "Permission denied"), "xov: FILES.GET: Permission denied\r\n");
}

TEST(ReasonLine, OpenFailureReasonIsTheSystemsOwn) {
  ScratchDir dir("reason");
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before a case opens it.
  std::ofstream(dir.File("00index.txt")) << "x\r\n";
  ::mkdir(dir.File("sub").c_str(), 0777);
  // The third path goes through a regular file as if it were a directory. On Linux a bare
  // read-only open of a directory succeeds, so the second case needs more than that to be refused.
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.File("nosuch.txt"), "No such file or directory"},
      {dir.File("sub"), "Is a directory"},
      {dir.File("00index.txt/x"), "Not a directory"},
      {dir.File("00index.txt"), ""},  // it opens: no reason
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OpenFailureReason(c.path), c.reason);
  }
}

TEST(ReasonLine, AFileWithoutReadRightIsDeniedToAnOrdinaryUser) {
  ScratchDir dir("reason");
  const std::string path = dir.File("00index.txt");
  std::ofstream(path) << "x\r\n";
  ::chmod(path.c_str(), 0);
  // Root ignores mode bits, so the call runs in a child that is not root. Only the reason text
  // comes back, and the comparison happens here in the parent.
  EXPECT_EQ(test_support::AsOrdinaryUser(dir.Path(), [&] { return OpenFailureReason(path); }),
            "Permission denied");
}

}  // namespace
}  // namespace xov::shell
