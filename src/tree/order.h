// The orders a directory's entries can be shown in. Subdirectories always
// come before files; ties keep the index's order, so every order is one
// and the same on every run.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tree/item.h"
#include "tree/listing_date.h"

namespace xov::tree {

enum class EntryOrder : uint8_t {
  Index,  // as the index lists them
  Name,   // subdirectories and files each by name, a-z as A-Z, then byte by byte
  Size,   // files largest first; subdirectories as the index lists them
  Date,   // newest first by the date the description gives (a listing's);
          // entries without one after those with one
};

// The order after `order` in the cycle Index, Name, Size, Date, Index; the
// date is left out unless `dates` (the tree came from a listing).
EntryOrder NextOrder(EntryOrder order, bool dates);

// A word for the order, for the notice that tells it.
std::string_view OrderName(EntryOrder order);

// The entries of `dir` in `order`, subdirectories first. `today` dates a
// listing's dates that have no year.
std::vector<ItemP> EntriesInOrder(const DirO& dir, EntryOrder order, ListingToday today);

}  // namespace xov::tree
