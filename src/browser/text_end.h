// The index's text in a field narrower than it: the end kept after "...",
// as a path is best told by its last parts.
#pragma once

#include <cstdint>
#include <string_view>

namespace xov::browser {

// The columns `text` (the index's, in the view's encoding) takes.
int64_t TextColumns(std::string_view text);

// Writes `text` at the output position in at most `width` columns (at
// least 4): the whole of it when it fits, else "..." and its end, never
// half of a wide character. Returns the columns written.
int64_t WriteTextEnd(std::string_view text, int64_t width);

}  // namespace xov::browser
