// A short notice in a small window over the middle of the list, such as
// the way the text is read or the order the entries are shown in.
#pragma once

#include <string_view>

namespace xov::browser {

// The list rows the window covers, its shadow included (0 = top row).
inline constexpr int NoticeFirstRow = 10, NoticeLastRow = 13;

// Draws `text` centred in the window and shows the screen.
void DrawNotice(std::string_view text);

}  // namespace xov::browser
