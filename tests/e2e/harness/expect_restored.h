// The check every way out of a full-screen program must pass: the terminal
// as the user had it, the normal screen back, echo and line input on.
#pragma once

#include <gtest/gtest.h>

#include "harness/pty_session.h"

namespace xov::e2e {

inline void ExpectRestored(const PtySession& s) {
  EXPECT_FALSE(s.AltScreen()) << "the user's screen is back";
  EXPECT_TRUE(s.EchoOn());
  EXPECT_TRUE(s.CanonicalOn());
}

}  // namespace xov::e2e
