// The search prompt over the list and the search step after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "browser/backdrop.h"
#include "browser/entry_list.h"

namespace xov::browser {

// Asks for a search string in a window at rows 10-12. Enter stores the
// typed text (empty too) in SStr and answers true; Esc answers false and
// keeps SStr. On closing the covered rows and the bar are redrawn.
bool AskSearch(Backdrop& back);

// The same prompt for a search of the whole archive, labelled
// "  Find all: " (the window two columns wider). The typed text on Enter,
// nothing on Esc; SStr is left alone.
std::optional<std::string> AskFindAll(Backdrop& back);

// The entry after `cur`, wrapping, that matches SStr; `cur` itself, which
// is never tested, when no other entry does.
int64_t SearchNext(const EntryList& items, int64_t cur);

}  // namespace xov::browser
