// The moment the program's first screen is up in a pseudo-terminal: the
// position field shows entry 1 (at a million entries and more it takes
// the "Pos:" label's place).
#pragma once

#include <stdexcept>
#include <string>

#include "bench_common.h"
#include "harness/pty_session.h"

namespace xov::bench {

inline bool FirstScreenUp(e2e::PtySession& s, int timeout_ms = 30000) {
  return s.WaitUntil(
      [&] {
        std::string field = s.RowText(s.Rows()).substr(0, 14);
        size_t at = field.find(" 1/");
        return at != std::string::npos && at + 3 < field.size() && field[at + 3] >= '0' &&
               field[at + 3] <= '9';
      },
      timeout_ms);
}

// The time from starting `program` on `file` in the directory `dir` to its
// first screen, in ms; the program is then ended with Esc.
inline double FirstScreenMs(const std::string& program, const std::string& dir,
                            const std::string& file = "00index.txt") {
  auto t0 = BenchClock::now();
  e2e::PtySession s(e2e::PtyOptions{{program, file}, "xterm-256color", 80, 25, dir, {}});
  if (!FirstScreenUp(s, 120000)) throw std::runtime_error(program + " showed no first screen");
  double ms = MsSince(t0);
  s.Send("\x1b");
  s.WaitExit(10000);
  return ms;
}

}  // namespace xov::bench
