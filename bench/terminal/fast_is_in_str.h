// A faster candidate for the tree's case-blind substring test, kept here so
// the key benchmark can measure it beside the one the tree uses.
#pragma once

#include <string_view>

namespace xov::bench {

// Same answers as tree::IsInStr: sub occurs in text, a-z without case; an
// empty sub occurs only in an empty text.
bool FastIsInStr(std::string_view sub, std::string_view text);

}  // namespace xov::bench
