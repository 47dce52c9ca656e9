// Background-colour erase under tmux: which terminal counts as a tmux pane,
// and which description stands in for TERM's there.
#include "platform/background_erase.h"

#include <gtest/gtest.h>

namespace xov::platform {
namespace {

TEST(BackgroundErase, APaneOnlyOfTheServerTmuxNames) {
  struct {
    const char* tmux;
    long session_parent;
    bool pane;
  } cases[] = {
      {"/tmp/tmux-1000/default,4242,0", 4242, true},
      {"/tmp/tmux-1000/work,7,12", 7, true},
      {"/tmp/tmux-1000/default,4242,0", 4243, false},  // another process's session
      {"/tmp/tmux-1000/default,42420,0", 4242, false},
      {"/tmp/tmux-1000/default,4242,0", -1, false},  // the session's parent unknown
      {"/tmp/tmux-1000/default,,0", 0, false},
      {"", 4242, false},
      {"4242", 4242, false},
      {"/tmp/x,4242", 4242, false},  // no session field
      {"/tmp/x,4242x,0", 4242, false},
      {"/tmp/x,-4242,0", -4242, false},
  };
  for (auto c : cases) EXPECT_EQ(TmuxPaneOf(c.tmux, c.session_parent), c.pane) << c.tmux;
}

TEST(BackgroundErase, TheCounterpartOfEachDescription) {
  struct {
    const char* term;
    const char* erasing;
  } cases[] = {
      {"tmux-256color", "screen-256color-bce"},
      {"screen-256color", "screen-256color-bce"},
      {"tmux", "screen-bce"},
      {"screen", "screen-bce"},
      {"screen-16color", "screen-16color-bce"},
      // Descriptions that already erase in colour, or are no multiplexer's.
      {"screen-256color-bce", ""},
      {"xterm-256color", ""},
      {"linux", ""},
      {"screen.xterm-256color", ""},
      {"", ""},
  };
  for (auto c : cases) EXPECT_EQ(BackgroundErasing(c.term), c.erasing) << c.term;
}

// The installed descriptions: each counterpart draws exactly as the
// description it stands in for. The check itself tells drawings apart.
TEST(BackgroundErase, CounterpartsDrawTheSame) {
  for (const char* term : {"tmux-256color", "screen-256color", "tmux", "screen", "screen-16color"})
    EXPECT_TRUE(SameDrawing(term, BackgroundErasing(term))) << term;
  EXPECT_FALSE(SameDrawing("xterm-256color", "screen-256color-bce"));
  EXPECT_FALSE(SameDrawing("screen-bce", "screen-256color-bce"));  // 8 colours against 256
  EXPECT_FALSE(SameDrawing("linux", "screen-bce"));
  EXPECT_FALSE(SameDrawing("tmux-256color", "no-such-terminal"));
}

}  // namespace
}  // namespace xov::platform
