// A short notice over the middle of the list, such as the order the list
// is now shown in; the list view takes it away at the next key.
#pragma once

#include <string_view>

namespace xov::browser {

// Draws `text` in a one-line window; the list rows it covers, shadow
// included, are NoticeFirstRow..NoticeLastRow (0 = top screen row).
void DrawNotice(std::string_view text);
inline constexpr int NoticeFirstRow = 9, NoticeLastRow = 12;

}  // namespace xov::browser
