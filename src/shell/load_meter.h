// The start-up screen's progress figure: how far a long load has come,
// shown after "Parsing index file..."; a fast load shows nothing extra.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace xov::shell {

class LoadMeter {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // Loads shorter than this show no figure; once shown it changes at most
  // once per `Every`.
  static constexpr std::chrono::milliseconds After{250};
  static constexpr std::chrono::milliseconds Every{100};

  explicit LoadMeter(Now now = Clock::now);

  // Called as the reader fills its buffer: gives pending signals their
  // effect and, when due, shows the percentage at column 52, row 12; for an
  // input of unknown size (total 0, a pipe) the megabytes read instead.
  void operator()(uint64_t done, uint64_t total);

 private:
  Now now_;
  Clock::time_point start_;
  Clock::time_point last_{};
  bool shown_ = false;
};

}  // namespace xov::shell
