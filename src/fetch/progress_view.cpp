// The live display: plain ANSI cursor-up and erase, no terminal library.
#include "fetch/progress_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace xov::fetch {

namespace {
constexpr auto RedrawGap = std::chrono::milliseconds(100);
}

ProgressView::ProgressView(int fd, bool terminal, size_t total_jobs)
    : fd_(fd), terminal_(terminal), total_jobs_(total_jobs) {}

void ProgressView::Write(const std::string& text) const {
  // One write may take only part of the text, so the loop goes on from where it stopped. An
  // interrupted call is tried again; on any other error the rest is dropped without telling the
  // caller.
  for (size_t done = 0; done < text.size();) {
    ssize_t w = ::write(fd_, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    done += static_cast<size_t>(w);
  }
}

int ProgressView::Width() const {
  winsize ws{};
  // Where the size cannot be read or is reported as 0 columns, 80 is assumed, giving 79.
  int cols = ::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
  return cols - 1;  // the last column would leave the cursor waiting to wrap
}

void ProgressView::Finished(const Job& job, const JobResult& result) {
  // Every outcome counts, Stopped included, because Draw subtracts this from the total to find the
  // waiting jobs.
  ++done_;
  // AlreadyHere also carries a size, but those bytes were not brought in by this run and would
  // inflate the rate and the average size.
  if (result.outcome == Outcome::Fetched) {
    finished_bytes_ += result.bytes;
    ++fetched_;
  }
  if (result.outcome == Outcome::Stopped) return;  // the summary counts them
  std::string line = FinishedLine(job, result);
  if (!terminal_) {
    Write(line + "\n");
    return;
  }
  line.resize(std::min(line.size(), static_cast<size_t>(std::max(Width(), 1))));
  // While live lines show, the line waits for the next redraw: erasing
  // them for every file that ends would make them blink.
  ended_ += line + "\n";
  if (drawn_ == 0) Write(std::exchange(ended_, ""));
}

void ProgressView::Progress(const std::vector<RunningTransfer>& running) {
  if (!terminal_) return;
  Clock::time_point now = Clock::now();
  if (now - last_draw_ < RedrawGap) return;
  last_draw_ = now;
  Draw(running);
}

void ProgressView::Draw(const std::vector<RunningTransfer>& running) {
  int width = Width();
  std::string out;
  // Moves up over the live lines and erases to the end of the screen. This only works while each
  // live line takes exactly one row, hence the cut to Width(). The ended lines are written next,
  // above the new live ones, and stay.
  if (drawn_ > 0) out += "\x1b[" + std::to_string(drawn_) + "A\r\x1b[J";
  out += std::exchange(ended_, "");
  Overall o;
  o.files_done = done_;
  o.files_total = total_jobs_;
  o.bytes = finished_bytes_;
  int64_t known_left = 0;
  for (const RunningTransfer& t : running) {
    out += TransferLine(t, width) + "\n";
    o.bytes += t.done;
    if (t.total > 0) known_left += std::max<int64_t>(t.total - t.done, 0);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  if (seconds > 0.5) o.rate = static_cast<double>(o.bytes) / seconds;
  size_t waiting = total_jobs_ - done_ - running.size();
  if (o.rate > 0 && (waiting == 0 || fetched_ > 0)) {
    // Waiting files are taken to be as large as the average fetched one. With 4 files of 40 MB
    // together, 3 waiting, 10 MB left in running ones and 2 MB/s, that is (10 + 30) / 2 = 20
    // seconds.
    double guess = fetched_ > 0 ? static_cast<double>(finished_bytes_) / fetched_ * waiting : 0;
    o.seconds_left = static_cast<int64_t>((static_cast<double>(known_left) + guess) / o.rate + 0.5);
  }
  out += OverallLine(o, width) + "\n";
  // Must equal the number of live lines just composed, the overall line being the extra one; the
  // next erase moves up by it.
  drawn_ = static_cast<int>(running.size()) + 1;
  Write(out);
}

void ProgressView::Clear() {
  std::string out;
  if (drawn_ > 0) out = "\x1b[" + std::to_string(drawn_) + "A\r\x1b[J";
  Write(out + std::exchange(ended_, ""));
  // With no live lines counted, a later Finished writes its line at once and a second Clear erases
  // nothing.
  drawn_ = 0;
}

}  // namespace xov::fetch
