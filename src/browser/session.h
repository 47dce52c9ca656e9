// State that outlives every open directory level: the quit flag and the
// last confirmed search string.
#pragma once

#include <string>

namespace xov::browser {

// Set by Esc; every open level then returns without drawing.
extern bool Quit;
// Replaced only when the search prompt is confirmed; Alt-A repeats it.
extern std::string SStr;

}  // namespace xov::browser
