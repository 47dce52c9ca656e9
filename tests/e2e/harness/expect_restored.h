// The check every way out of a full-screen program must pass: the terminal
// as the user had it, the normal screen back, echo and line input on,
// bracketed paste and mouse reporting off.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness/pty_session.h"

namespace xov::e2e {

// True when the program's output last turned the private mode `mode` on.
inline bool ModeOn(const PtySession& s, const std::string& mode) {
  const std::string& out = s.Output();
  size_t on = out.rfind("\x1b[?" + mode + "h"), off = out.rfind("\x1b[?" + mode + "l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

inline bool BracketedPasteOn(const PtySession& s) {
  return ModeOn(s, "2004");
}

// Either of the two modes mouse reporting is set by.
inline bool MouseReportingOn(const PtySession& s) {
  return ModeOn(s, "1000") || ModeOn(s, "1006");
}

inline void ExpectRestored(const PtySession& s) {
  EXPECT_FALSE(s.AltScreen()) << "the user's screen is back";
  EXPECT_TRUE(s.EchoOn());
  EXPECT_TRUE(s.CanonicalOn());
  EXPECT_FALSE(BracketedPasteOn(s)) << "bracketed paste left on";
  EXPECT_FALSE(MouseReportingOn(s)) << "mouse reporting left on";
}

}  // namespace xov::e2e
