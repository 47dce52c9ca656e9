// Which terminal description to load. tmux fills what it erases with the
// background colour set at the time, but its descriptions (tmux-256color,
// screen-256color as tmux sets TERM) do not say so, and curses then writes
// every blank of a coloured background as a space. Where the terminal is
// known to be a tmux pane, the description of the same terminal with
// background-colour erase is loaded instead, so blank runs go out as
// erases. GNU screen erases so only when told (defbce), which nothing here
// can see: under it TERM's own description stays.
#pragma once

#include <string>
#include <string_view>

namespace xov::platform {

// True when the tmux server that `tmux_env` (the TMUX variable: "socket,
// server pid,session") names started the session of the terminal: the
// session leader's parent is that server. Anything in between that makes a
// terminal of its own (GNU screen, script, sudo with a pty of its own)
// leads a session of its own and is told apart.
bool TmuxPaneOf(std::string_view tmux_env, long session_leader_parent);

// The description that tells the same capabilities as `term` and says it
// erases with the background colour; empty when there is none.
std::string BackgroundErasing(std::string_view term);

// True when both descriptions exist and send the same bytes for everything
// the program's drawing and its modes use (cursor moves, erases, scrolls,
// colours, attributes, screen and keypad modes), and have the same sizes
// and margins. Loads both; leaves no description current.
bool SameDrawing(const std::string& a, const std::string& b);

// The description to load for this run: BackgroundErasing(TERM) where the
// terminal on standard output is a tmux pane and SameDrawing holds, else
// empty (TERM's own).
std::string DescriptionToLoad();

}  // namespace xov::platform
