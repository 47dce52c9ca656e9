// The search prompt over the list and the search step after it.
#pragma once

#include <cstdint>
#include <span>

#include "browser/backdrop.h"
#include "tree/item.h"

namespace xov::browser {

// Asks for a search string in a window at rows 10-12. Enter stores the
// typed text (empty too) in SStr and answers true; Esc answers false and
// keeps SStr. On closing the covered rows and the bar are redrawn.
bool AskSearch(Backdrop& back);

// The entry after `cur`, wrapping, that matches SStr; `cur` itself, which
// is never tested, when no other entry does.
int64_t SearchNext(std::span<const tree::ItemP> items, int64_t cur);

}  // namespace xov::browser
