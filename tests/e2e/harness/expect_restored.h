// The check every way out of a full-screen program must pass: the terminal
// as the user had it, the normal screen back, echo and line input on,
// bracketed paste and mouse reporting off.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness/pty_session.h"

namespace xov::e2e {

// True when the program's output last turned bracketed paste on.
inline bool BracketedPasteOn(const PtySession& s) {
  const std::string& out = s.Output();
  size_t on = out.rfind("\x1b[?2004h"), off = out.rfind("\x1b[?2004l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

// True when the program's output last turned mouse reporting on, in
// either of the two modes it sets.
inline bool MouseReportingOn(const PtySession& s) {
  const std::string& out = s.Output();
  for (const char* mode : {"1000", "1006"}) {
    size_t on = out.rfind(std::string("\x1b[?") + mode + "h");
    size_t off = out.rfind(std::string("\x1b[?") + mode + "l");
    if (on != std::string::npos && (off == std::string::npos || off < on)) return true;
  }
  return false;
}

inline void ExpectRestored(const PtySession& s) {
  EXPECT_FALSE(s.AltScreen()) << "the user's screen is back";
  EXPECT_TRUE(s.EchoOn());
  EXPECT_TRUE(s.CanonicalOn());
  EXPECT_FALSE(BracketedPasteOn(s)) << "bracketed paste left on";
  EXPECT_FALSE(MouseReportingOn(s)) << "mouse reporting left on";
}

}  // namespace xov::e2e
