// ReadKey's two-call form for extended keys, KeyPressed and Delay.
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include "console/headless_platform.h"
#include "console/screen.h"

namespace xov::console {
namespace {

// Checks how key pairs queued on a headless platform come out of ReadKey, ReadKeyStroke and
// KeyPressed. An extended key takes two ReadKey calls, 0 and then the scan code, which waits in
// ExtKeyChar in between; a test must make both calls or the code is left for the next read. Each
// test attaches its own platform and detaches it before it is destroyed.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { AttachPlatform(platform); }
  void TearDown() override { DetachPlatform(); }
  HeadlessPlatform platform;
};

TEST_F(KeyboardTest, ExtendedKeysComeAsZeroThenScanWithEitherMarker) {
  for (uint8_t marker : {uint8_t{0}, uint8_t{224}}) {
    platform.Push({marker, Down});
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(ExtKeyChar, Down);
    EXPECT_FALSE(KeyPressed()) << "the pending scan code is no waiting keystroke";
    EXPECT_EQ(ReadKey(), Down);
    EXPECT_EQ(ExtKeyChar, 0);
  }
  EXPECT_TRUE(platform.ScriptDone());
}

TEST_F(KeyboardTest, OrdinaryKeysComeAtOnce) {
  platform.Type("a\x1b\r\b");
  for (uint8_t expected : {uint8_t{'a'}, Esc, Enter, BackS}) {
    EXPECT_EQ(ReadKey(), expected);
    EXPECT_EQ(ExtKeyChar, 0);
  }
}

TEST_F(KeyboardTest, ReadKeyStrokeGivesOneKeyPerCall) {
  platform.Push({224, Up});
  platform.Push({0, PgDn});
  platform.Push({'q', 0x10});  // an ordinary key's scan code is not passed on
  // The marker 224 is folded into the same stroke as 0, so callers need to compare one form only.
  EXPECT_EQ(ReadKeyStroke(), KeyStroke::Ext(Up));
  EXPECT_EQ(ReadKeyStroke(), KeyStroke::Ext(PgDn));
  EXPECT_EQ(ReadKeyStroke(), KeyStroke::Chr('q'));
  EXPECT_EQ(ExtKeyChar, 0) << "nothing left for the two-call form";
  platform.Resize(30);
  EXPECT_EQ(ReadKeyStroke(), KeyStroke::Ext(ResizeScan));
  EXPECT_EQ(ScrRows(), 30);
}

// Zero in ExtKeyChar also means that nothing is pending, so such a key ends after one call.
TEST_F(KeyboardTest, MarkerWithScanZeroLeavesNothingPending) {
  platform.Push({0, 0});
  platform.Type("x");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 'x');
}

TEST_F(KeyboardTest, ResizeTakesEffectBeforeTheKeyIsSeen) {
  platform.Resize(43);
  EXPECT_EQ(ReadKey(), 0);
  // The new height already holds between the two calls, before the caller knows that the key is a
  // resize.
  EXPECT_EQ(ScrRows(), 43);
  EXPECT_EQ(ReadKey(), ResizeScan);
}

TEST_F(KeyboardTest, DelayAndKeyPressedReachThePlatform) {
  EXPECT_FALSE(KeyPressed());
  platform.Type("k");
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed()) << "KeyPressed takes nothing";
  Delay(10);
  EXPECT_EQ(platform.sleep_log(), std::vector<int>{10});
  EXPECT_EQ(ReadKey(), 'k');
}

}  // namespace
}  // namespace xov::console
