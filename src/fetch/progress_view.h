// Shows the downloads on standard error: on a terminal a few lines redrawn
// in place (one per running download and one for the whole run, at most ten
// times a second), otherwise one line per file as it ends.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "fetch/progress_text.h"
#include "fetch/transfer_engine.h"

namespace xov::fetch {

class ProgressView : public TransferObserver {
 public:
  ProgressView(int fd, bool terminal, size_t total_jobs);
  void Finished(const Job& job, const JobResult& result) override;
  void Progress(const std::vector<RunningTransfer>& running) override;
  // Takes the live lines away, before the summary, leaving the lines of
  // the files that ended since the last redraw.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(const std::vector<RunningTransfer>& running);
  void Write(const std::string& text) const;
  int Width() const;

  int fd_;
  bool terminal_;
  size_t total_jobs_;
  size_t done_ = 0;
  int64_t finished_bytes_ = 0;
  size_t fetched_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_draw_{};
  int drawn_ = 0;      // live lines on the screen now
  std::string ended_;  // lines of files ended since the last redraw
};

}  // namespace xov::fetch
