// The live display on a terminal: what reaches it when a file ends while
// the live lines are shown.
#include "fetch/progress_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace xov::fetch {
namespace {

// A pipe standing for the terminal; what was written is read back.
class Screen {
 public:
  Screen() {
    if (::pipe2(fds_, O_NONBLOCK) != 0) ADD_FAILURE() << "no pipe";
  }
  ~Screen() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int Fd() const { return fds_[1]; }
  std::string Take() {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds_[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ProgressView, FileEndingWhileLiveLinesShowWaitsForTheNextRedraw) {
  Screen screen;
  ProgressView view(screen.Fd(), true, 20);
  std::vector<RunningTransfer> running = {{"pub/big.zip", 100, 1000, 10}};
  view.Progress(running);
  ASSERT_NE(screen.Take().find("pub/big.zip"), std::string::npos);
  // Files ending between two redraws leave the live lines where they are:
  // erasing them at each would make them blink, faster than ten a second.
  for (int i = 0; i < 10; ++i) view.Finished({"f" + std::to_string(i)}, {Outcome::Fetched, "", 1});
  EXPECT_EQ(screen.Take(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  view.Progress(running);
  std::string redraw = screen.Take();
  EXPECT_EQ(Count(redraw, "\x1b[J"), 1u) << redraw;
  size_t last_line = redraw.find("fetched f9 (1 B)\n");
  ASSERT_NE(last_line, std::string::npos) << redraw;
  EXPECT_EQ(Count(redraw, "fetched f"), 10u) << redraw;
  EXPECT_GT(redraw.find("pub/big.zip"), last_line) << redraw;  // the live lines below
  EXPECT_NE(redraw.find("10 of 20 files"), std::string::npos) << redraw;
}

TEST(ProgressView, LinesOfFilesEndedSinceTheLastRedrawComeBeforeTheSummary) {
  Screen screen;
  ProgressView view(screen.Fd(), true, 2);
  view.Progress({{"pub/a", 1, 2, 1}});
  screen.Take();
  view.Finished({"pub/a"}, {Outcome::Fetched, "", 2});
  view.Clear();
  std::string out = screen.Take();
  EXPECT_NE(out.find("\x1b[J"), std::string::npos) << out;
  EXPECT_NE(out.find("fetched pub/a (2 B)\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("of 2 files"), std::string::npos) << out;
}

}  // namespace
}  // namespace xov::fetch
