// The failed-append window: its text and colours, a long reason, and its
// closing, which restores the list under it.
#include "browser/message_window.h"

#include "browser_fixture.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

using MessageWindowTest = BrowserTest;

// Of the 70 characters 46 are kept, with two blanks on both sides to fill columns 16 to 65.
// Columns 66 and 67 are blank on black, and the list's blue returns at 68.
TEST_F(MessageWindowTest, ALongReasonIsCutInsideTheWindow) {
  AddNumberedFiles(root, 30);
  append_failure = std::string(70, 'r');
  screen.Type("\r");
  Browse();
  const Frame& f = screen.frames().at(1);
  EXPECT_EQ(f.Cols(12, 16, 65), "  " + std::string(46, 'r') + "  ");
  EXPECT_EQ(f.Cols(12, 66, 67), "  ");
  EXPECT_EQ(f.Attr(66, 12) >> 4, 0);
  EXPECT_EQ(f.Attr(68, 12) >> 4, 1);
}

TEST_F(MessageWindowTest, ClosedWindowLeavesAShortListAsItWas) {
  AddNumberedFiles(root, 11);
  append_failure = "Permission denied";
  screen.Press(Down);
  screen.Type("\r");
  screen.Type(" ");
  Browse();
  const auto& fr = screen.frames();
  // The four keys are Down, Enter, the space and an Esc given once the script is used up. Frame 2
  // still has the window, frame 3 the list under it, where the bar has moved on from the failed
  // f001.
  ASSERT_EQ(fr.size(), 4u);
  EXPECT_EQ(fr[2].bells, 1);
  EXPECT_EQ(fr[2].Cols(11, 18, 46), "Could not write to FILES.GET:");
  const Frame& after = fr[3];
  EXPECT_EQ(after.Cols(11, 1, 4), "f010");
  for (int y = 12; y <= 14; ++y) EXPECT_EQ(after.Row(y), std::string(80, ' ')) << y;
  EXPECT_EQ(after.Cols(3, 1, 4), "f002");
  EXPECT_EQ(after.BarRow(), 3);
  EXPECT_EQ(after.Attr(1, 2), 0x17) << "the flash is gone";
  EXPECT_EQ(appended, (std::vector<std::string>{"/f001"}));
}

}  // namespace
}  // namespace xov::browser::testing
