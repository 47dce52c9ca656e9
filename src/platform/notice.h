// The notice shown instead of the program while the terminal is smaller
// than the screen it needs.
#pragma once

#include <string>

namespace xov::platform {

// The notice for a terminal of cols x rows, in the longest of its forms
// that fits one row of that width; "Esc quits." is in every form, cut only
// below ten columns.
std::string TooSmallNotice(int cols, int rows);

}  // namespace xov::platform
