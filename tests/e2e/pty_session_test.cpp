// The harness itself: its waits end even when what runs in the terminal
// never stops writing.
#include "harness/pty_session.h"

#include <gtest/gtest.h>

namespace xov::e2e {
namespace {

// The shell ends at once; the writer it left in the background keeps the
// terminal open and full. The wait for the end still returns, with the
// shell's code and the output read so far.
TEST(PtySession, WaitExitEndsWhileALeftoverProcessKeepsWriting) {
  PtyOptions options;
  // The writer ignores the hang-up the shell's end sends it.
  options.argv = {"/bin/sh", "-c", "(trap '' HUP; exec yes) & sleep 0.2; exit 3"};
  PtySession s(options);
  EXPECT_EQ(s.WaitExit(), 3);
  EXPECT_NE(s.Output().find("y\r\ny\r\n"), std::string::npos);
}

}  // namespace
}  // namespace xov::e2e
