// Summaries of repeated measurements.
#pragma once

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

namespace xov::bench {

using Clock = std::chrono::steady_clock;

// Turns clock durations into fractional milliseconds and reduces samples to one figure, 0 when
// there are none.
inline double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  // An even count averages the middle pair: 1, 2, 4, 9 gives 3.
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double Mean(const std::vector<double>& v) {
  // Starting from 0.0 keeps the sum a double; an int 0 would truncate at each addition.
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

inline double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

}  // namespace xov::bench
