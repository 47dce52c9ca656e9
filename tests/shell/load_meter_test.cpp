// The load figure: nothing for a fast load, then the percentage after the
// start-up text, changing at most ten times a second.
#include "shell/load_meter.h"

#include <gtest/gtest.h>

#include "console/headless_platform.h"
#include "console/screen.h"

namespace xov::shell {
namespace {

using namespace std::chrono_literals;

class LoadMeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::AttachPlatform(platform_);
    console::Attr = 0x1F;
    console::ClrScr();
    console::GoToXY(30, 12);
    console::WriteStr("Parsing index file...");
    console::ShowScr();
  }
  void TearDown() override { console::DetachPlatform(); }

  // Columns 30-56 of row 12 as the screen shows them.
  std::string Shown() const { return platform_.RowText(12).substr(29, 27); }

  console::HeadlessPlatform platform_;
  LoadMeter::Clock::time_point now_ = LoadMeter::Clock::time_point() + 1h;
};

TEST_F(LoadMeterTest, ShowsThePercentageOnlyForALongLoadAndAtMostTenTimesASecond) {
  LoadMeter meter([this] { return now_; });
  const struct {
    std::chrono::milliseconds at;
    uint64_t done;
    const char* shown;
  } steps[] = {
      {10ms, 8192, "Parsing index file...      "},    // fast so far: nothing
      {249ms, 50000, "Parsing index file...      "},  // still under a quarter second
      {250ms, 45000, "Parsing index file...  45% "},
      {300ms, 60000, "Parsing index file...  45% "},  // too soon to change
      {350ms, 61000, "Parsing index file...  61% "},
      {400ms, 100000, "Parsing index file...  61% "},
      {460ms, 100000, "Parsing index file... 100% "},
  };
  const LoadMeter::Clock::time_point start = now_;
  for (const auto& step : steps) {
    now_ = start + step.at;
    meter(step.done, 100000);
    EXPECT_EQ(Shown(), step.shown) << step.at.count() << " ms";
  }
  EXPECT_EQ(platform_.AttrAt(54, 12), 0x1F) << "in the start-up screen's colours";
}

TEST_F(LoadMeterTest, AnEmptyFileCountsAsDone) {
  LoadMeter meter([this] { return now_; });
  now_ += 1s;
  meter(0, 0);
  EXPECT_EQ(Shown(), "Parsing index file... 100% ");
}

// A pipe reports no size: the amount read stands in for the share, so the
// figure never claims a load is done while it goes on.
TEST_F(LoadMeterTest, AnInputOfUnknownSizeShowsTheMegabytesRead) {
  LoadMeter meter([this] { return now_; });
  now_ += 1s;
  auto shown = [&] { return platform_.RowText(12).substr(29, 30); };
  meter(3u << 20, 0);
  EXPECT_EQ(shown(), "Parsing index file...    3 MB ");
  now_ += 1s;
  meter(1234u << 20, 0);
  EXPECT_EQ(shown(), "Parsing index file... 1234 MB ");
}

}  // namespace
}  // namespace xov::shell
