// The dates of a directory listing, as its entries' descriptions give them
// ("Jan 12  2019", "Jan 12 13:45", "2019-01-12 13:45", "01-12 13:45", maybe followed by
// " -> target"), turned into a number that orders them by time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace xov::tree {

// The day a listing's dates without a year are read against: such a date
// (ls writes them for the last six months) is the latest one not after it.
struct ListingToday {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
};

// The date at the start of `desc` as minutes of a calendar that orders
// like time (every month 31 days: only the order matters), or nothing when
// the description does not begin with a date form. A date stands alone:
// what follows it is nothing or a blank.
std::optional<int64_t> ListingDateKey(std::string_view desc, ListingToday today);

// Today by the system's clock, in local time.
ListingToday LocalToday();

}  // namespace xov::tree
