// The search of a list view: the next entry after a given one that matches
// the search string, wrapping round, over a directory's packed text when
// the list is that directory's.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tree/item.h"

namespace xov::tree {

// The index of the first entry after `cur` in `items` (going on from the
// start after the last) that matches `s`, or `cur` when no other does;
// `cur` itself is not tested. When `items` is exactly a directory's list
// (its subdirectories, then its files), the files are found by scanning
// their text in one pass instead of entry by entry. `utf8`: the text is
// read as UTF-8, its letters beyond ASCII compared without case too.
int64_t NextMatch(std::span<const ItemP> items, int64_t cur, std::string_view s, bool utf8 = false);

// The same over `dir`'s own list (its subdirectories, then its files), by
// place in it, with no list of entries made; `s` is not empty.
int64_t NextMatch(const DirO& dir, int64_t cur, std::string_view s, bool utf8 = false);

}  // namespace xov::tree
