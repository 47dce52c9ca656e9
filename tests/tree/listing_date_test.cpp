// The date forms of listings, read against a fixed day, and what is no date.
#include "tree/listing_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace xov::tree {
namespace {

// A fixed day keeps the forms without a year giving the same keys whenever the tests run: seen
// from it, "Mar 15" falls in 2020 and "Mar 16" in 2019.
const ListingToday Today{2020, 3, 15};

// The key of a date given in full, for the expected values.
int64_t At(int year, int month, int day, int hour = 0, int minute = 0) {
  // The key comes from the parser under test, so a match shows that two forms agree, not which
  // number the key is. Month and day are padded because the parser takes "2019-1-12" for no date.
  // The dereference needs a date that parses, since an empty optional has no value to read.
  return *ListingDateKey(std::to_string(year) + "-" + (month < 10 ? "0" : "") +
                             std::to_string(month) + "-" + (day < 10 ? "0" : "") +
                             std::to_string(day) + " " + std::to_string(hour) + ":" +
                             (minute < 10 ? "0" : "") + std::to_string(minute),
                         Today);
}

TEST(ListingDate, ReadsEachForm) {
  const struct {
    const char* desc;
    // Empty means the text is no date at all. Seconds and anything finer do not count: 13:45:59
    // has the key of 13:45.
    std::optional<int64_t> key;
  } cases[] = {
      {"Jan 12  2019", At(2019, 1, 12)},
      {"Jan 12 2019", At(2019, 1, 12)},
      {"jan 2  2019", At(2019, 1, 2)},
      {"Dec 31  1999 -> ../old", At(1999, 12, 31)},
      {"Mar 15 13:45", At(2020, 3, 15, 13, 45)},  // today
      {"Mar 16 08:00", At(2019, 3, 16, 8, 0)},    // not after today: last year
      {"Jan 12 13:45", At(2020, 1, 12, 13, 45)},
      {"Dec 30 10:00", At(2019, 12, 30, 10, 0)},
      {"Jan 12 13:45 -> target", At(2020, 1, 12, 13, 45)},
      {"2019-01-12 13:45", At(2019, 1, 12, 13, 45)},
      {"2019-01-12 13:45:59", At(2019, 1, 12, 13, 45)},
      {"2019-01-12 13:45:07.123456789 +0000", At(2019, 1, 12, 13, 45)},
      {"2019-01-12T13:45", At(2019, 1, 12, 13, 45)},
      {"2019-01-12", At(2019, 1, 12)},
      {"2019-01-12 -> x", At(2019, 1, 12)},
      {"  2019-01-12", At(2019, 1, 12)},
      // ls --time-style=iso: the recent form has no year, as "Jan 12 13:45"
      {"01-12 13:45", At(2020, 1, 12, 13, 45)},
      {"03-16 08:00", At(2019, 3, 16, 8, 0)},
      {"12-30 10:00 -> x", At(2019, 12, 30, 10, 0)},
      // no dates
      {"", std::nullopt},
      {"A fine program", std::nullopt},
      {"Jan", std::nullopt},
      {"Jan 12", std::nullopt},
      {"Janx 12  2019", std::nullopt},
      {"Foo 12  2019", std::nullopt},
      {"Jan 32  2019", std::nullopt},
      {"Jan 12  20190", std::nullopt},
      {"Jan 12 25:00", std::nullopt},
      {"Jan 12 13:60", std::nullopt},
      {"2019-13-01", std::nullopt},
      {"2019-1-12", std::nullopt},
      {"2019-01-12x", std::nullopt},
      {"2019-01-12Tnoon", std::nullopt},
      {"19-01-12", std::nullopt},
      {"01-12", std::nullopt},
      {"13-01 10:00", std::nullopt},
      {"01-12 1345", std::nullopt},
      {"2019-01-12 13:45x", At(2019, 1, 12)},  // a date, then a word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desc);
    // Comparing whole optionals also fails a case that expects no date but gets a key.
    EXPECT_EQ(ListingDateKey(c.desc, Today), c.key);
  }
}

TEST(ListingDate, KeysOrderAsTime) {
  // The forms are mixed so that neighbours must compare across them: "Dec 30 10:00" is 2019 and
  // "01-12 13:44" is 2020, one minute before "Jan 12 13:45".
  const char* in_order[] = {"Dec 31  1999",     "2000-01-01",   "2000-01-01 00:01", "Feb 28  2019",
                            "2019-03-01 00:00", "Dec 30 10:00", "01-12 13:44",      "Jan 12 13:45",
                            "2020-01-12 13:46", "Mar 15 00:00", "2020-03-15 23:59", "Jan  1  2021"};
  for (size_t i = 1; i < std::size(in_order); ++i) {
    SCOPED_TRACE(in_order[i]);
    // An empty optional is less than any key, so a text after the first that gave no date would
    // fail here as the right-hand side.
    EXPECT_LT(ListingDateKey(in_order[i - 1], Today), ListingDateKey(in_order[i], Today));
  }
}

}  // namespace
}  // namespace xov::tree
