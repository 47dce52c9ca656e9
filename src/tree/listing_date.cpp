// Reading the date forms of ls-style and ISO listings.
#include "tree/listing_date.h"

#include <ctime>

#include "tree/upper.h"

namespace xov::tree {

namespace {

// Reads the text left to right; every step fails without moving on.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}

  bool AtEnd() const { return at_ == s_.size(); }
  // A run of exactly `min`..`max` digits.
  bool Number(size_t min, size_t max, int& n) {
    size_t len = 0;
    int v = 0;
    while (at_ + len < s_.size() && len < max && s_[at_ + len] >= '0' && s_[at_ + len] <= '9')
      v = v * 10 + (s_[at_ + len++] - '0');
    if (len < min) return false;
    // A longer run is no number of this form.
    if (at_ + len < s_.size() && s_[at_ + len] >= '0' && s_[at_ + len] <= '9') return false;
    at_ += len;
    n = v;
    return true;
  }
  bool Chr(char c) {
    if (AtEnd() || s_[at_] != c) return false;
    ++at_;
    return true;
  }
  // One blank or more.
  bool Blanks() {
    size_t n = 0;
    while (at_ < s_.size() && s_[at_] == ' ') ++at_, ++n;
    return n > 0;
  }
  // An English month's three-letter name, in any case: 1-12, else 0.
  int Month() {
    static constexpr std::string_view Names = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
    if (s_.size() - at_ < 3) return 0;
    char name[3];
    for (int i = 0; i < 3; ++i)
      name[i] = static_cast<char>(Upper(static_cast<uint8_t>(s_[at_ + i])));
    for (int m = 0; m < 12; ++m)
      if (Names.substr(static_cast<size_t>(m) * 3, 3) == std::string_view(name, 3)) {
        at_ += 3;
        return m + 1;
      }
    return 0;
  }
  // Nothing or a blank follows: the date ends here.
  bool Ends() const { return AtEnd() || s_[at_] == ' '; }
  size_t Pos() const { return at_; }
  void Seek(size_t at) { at_ = at; }

 private:
  std::string_view s_;
  size_t at_ = 0;
};

struct Date {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

bool Valid(const Date& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour <= 23 &&
         d.minute <= 59;
}

int64_t Key(const Date& d) {
  return ((((int64_t{d.year} * 12 + d.month - 1) * 31 + d.day - 1) * 24 + d.hour) * 60) + d.minute;
}

// HH:MM, and seconds after it which count for nothing.
bool Time(Cursor& c, Date& d) {
  int seconds = 0;
  if (!c.Number(1, 2, d.hour) || !c.Chr(':') || !c.Number(2, 2, d.minute)) return false;
  const size_t before = c.Pos();
  if (c.Chr(':') && !c.Number(2, 2, seconds)) c.Seek(before);
  if (seconds > 60) return false;
  // Fractions of a second, as a full-time listing writes them.
  if (c.Chr('.') && !c.Number(1, 9, seconds)) return false;
  return true;
}

// 2019-01-12, then a blank or "T" and a time, or nothing.
bool Iso(Cursor& c, Date& d) {
  if (!c.Number(4, 4, d.year) || !c.Chr('-') || !c.Number(2, 2, d.month) || !c.Chr('-') ||
      !c.Number(2, 2, d.day))
    return false;
  if (c.AtEnd()) return true;
  const size_t after_day = c.Pos();
  if (c.Chr('T') || c.Blanks()) {
    if (Time(c, d) && c.Ends()) return true;
    // A blank and then no time: the date alone.
    c.Seek(after_day);
    d.hour = d.minute = 0;
  }
  return c.Ends();
}

// A date without its year, as listings give recent ones: the year that
// makes it the latest such day not after today.
void RecentYear(Date& d, ListingToday today) {
  d.year = today.year;
  if (d.month > today.month || (d.month == today.month && d.day > today.day)) --d.year;
}

// Jan 12  2019, or Jan 12 13:45 of a recent year.
bool Ls(Cursor& c, Date& d, ListingToday today) {
  d.month = c.Month();
  if (d.month == 0 || !c.Blanks() || !c.Number(1, 2, d.day) || !c.Blanks()) return false;
  const size_t at = c.Pos();
  if (c.Number(4, 4, d.year) && c.Ends()) return true;
  c.Seek(at);
  if (!Time(c, d) || !c.Ends()) return false;
  RecentYear(d, today);
  return true;
}

// 01-12 13:45 (ls --time-style=iso for recent files) of a recent year.
bool IsoRecent(Cursor& c, Date& d, ListingToday today) {
  if (!c.Number(2, 2, d.month) || !c.Chr('-') || !c.Number(2, 2, d.day) || !c.Blanks() ||
      !Time(c, d) || !c.Ends())
    return false;
  RecentYear(d, today);
  return true;
}

}  // namespace

std::optional<int64_t> ListingDateKey(std::string_view desc, ListingToday today) {
  while (!desc.empty() && desc.front() == ' ') desc.remove_prefix(1);
  for (bool (*form)(Cursor&, Date&, ListingToday) :
       {+[](Cursor&c, Date&d, ListingToday) { return Iso(c, d); }, &Ls, &IsoRecent}) {
    Cursor c(desc);
    Date d;
    if (form(c, d, today) && Valid(d)) return Key(d);
  }
  return std::nullopt;
}

ListingToday LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace xov::tree
