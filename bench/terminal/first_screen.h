// The moment the program's first screen is up in a pseudo-terminal: the
// position field shows entry 1 (at a million entries and more it takes
// the "Pos:" label's place).
#pragma once

#include <string>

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

}  // namespace xov::bench
