// Listing lines: the mode, then blank-separated fields up to the date, the
// name being the rest of the line. GNU lines hold owner and group, BSD
// lines the owner only, so the date is looked for where either puts it.
#include "index/listing.h"

#include "index/eight_digits.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xov::index {

namespace {

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// Byte classes, looked up once per byte: a listing line is tested byte by
// byte for its mode and fields, a million times in a big listing.
struct Classes {
  bool kind[256] = {};  // a mode's first character
  bool perm[256] = {};  // the nine after it
  constexpr Classes() {
    for (char c : std::string_view("-dlcbpsD")) kind[static_cast<uint8_t>(c)] = true;
    for (char c : std::string_view("rwxsStTlL-")) perm[static_cast<uint8_t>(c)] = true;
  }
};
constexpr Classes kClasses;

bool AllDigits(std::string_view s, size_t min = 1, size_t max = 20) {
  if (s.size() < min || s.size() > max) return false;
  for (char c : s)
    if (!Digit(c)) return false;
  return true;
}

bool Blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// `total N`: what ls puts at the head of each directory, with -h's units.
bool IsTotal(std::string_view s) {
  if (s.substr(0, 6) != "total " || s.size() == 6) return false;
  s.remove_prefix(6);
  if (!Digit(s[0])) return false;
  size_t i = 0;
  while (i < s.size() && (Digit(s[i]) || s[i] == '.' || s[i] == ',')) ++i;
  if (i + 1 == s.size() && std::string_view("KMGTPEkmgtpe").find(s[i]) != std::string_view::npos)
    ++i;
  return i == s.size();
}

// The ten characters of a mode: the kind and three triples of permissions,
// tested without a branch per character.
bool IsMode(std::string_view s) {
  if (s.size() < 10) return false;
  bool ok = kClasses.kind[static_cast<uint8_t>(s[0])];
  for (size_t i = 1; i < 10; ++i) ok &= kClasses.perm[static_cast<uint8_t>(s[i])];
  return ok;
}

// Blank-separated fields with their places in the line.
struct Fields {
  // Links, owner, group, size and a date of up to three fields.
  static constexpr size_t kMost = 7;
  // Left unset until found: clearing them took a sixth of the line's time.
  struct Field {
    const char* p;
    size_t n;
  } f[kMost];
  size_t n = 0;
  std::string_view operator[](size_t i) const {
    return i < n ? std::string_view(f[i].p, f[i].n) : std::string_view();
  }
  void Add(const char* p, size_t len) { f[n++] = {p, len}; }
};

// Bit i set where p[i] is a blank, for i below `n` (at most 64); every bit
// from `n` on is set, as if the line went on in blanks.
uint64_t BlankMask(const char* p, size_t n) {
  uint64_t mask = n < 64 ? ~uint64_t{0} << n : 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  auto blanks16 = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<uint64_t>(
        static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank))));
  };
  for (; i + 16 <= n; i += 16) mask |= blanks16(p + i) << i;
  // The last bytes: the 16 that end with them, so that nothing past the
  // line is read.
  if (i < n && n >= 16) {
    mask |= (blanks16(p + n - 16) >> (16 - (n - i))) << i;
    i = n;
  }
#endif
  for (; i < n; ++i) mask |= static_cast<uint64_t>(p[i] == ' ') << i;
  return mask;
}

// BlankMask of the first 64 bytes of `line` (of at least 16), without a
// branch on its length: four loads of 16 bytes, the last ones moved back
// to end with the line where it is shorter, and every bit from its end on
// set.
uint64_t BlankMask64(std::string_view line) {
  const size_t n = std::min<size_t>(64, line.size());
  uint64_t mask = n < 64 ? ~uint64_t{0} << n : 0;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  for (size_t k = 0; k < 64; k += 16) {
    const size_t at = std::min(k, n - 16);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
    mask |=
        static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank))))
        << at;
  }
  return mask;
#else
  return mask | BlankMask(line.data(), n);
#endif
}

// The first fields of `line` from `at` on; the last one found may run into
// the name, which is never split on. The blanks are found 64 bytes at a
// time: a loop over the bytes was most of the listing's parse.
void Split(std::string_view line, size_t at, Fields& out) {
  // Mostly every field wanted lies in the first 64 bytes: the fields' first
  // and last bytes are then bits of two masks, taken in turn.
  {
    const size_t len = std::min<size_t>(64, line.size() - std::min(at, line.size()));
    const uint64_t words = ~BlankMask(line.data() + at, len);
    uint64_t firsts = words & ~(words << 1);
    uint64_t lasts = words & ~(words >> 1);
    // A word in the last byte may go on past the 64.
    if (at + 64 < line.size()) lasts &= ~(uint64_t{1} << 63);
    while (firsts != 0 && lasts != 0 && out.n < Fields::kMost) {
      const auto a = static_cast<size_t>(__builtin_ctzll(firsts));
      const auto b = static_cast<size_t>(__builtin_ctzll(lasts));
      firsts &= firsts - 1;
      lasts &= lasts - 1;
      out.Add(line.data() + at + a, b - a + 1);
    }
    if (out.n == Fields::kMost || at + 64 >= line.size()) return;
    out.n = 0;  // the rest as below, from the start
  }
  constexpr size_t kNone = SIZE_MAX;
  size_t start = kNone;  // of a field not yet ended
  for (size_t base = at; base < line.size() && out.n < Fields::kMost; base += 64) {
    const size_t len = std::min<size_t>(64, line.size() - base);
    const uint64_t blanks = BlankMask(line.data() + base, len);
    const uint64_t words = ~blanks;  // no bit at or past len
    size_t pos = 0;
    while (pos < 64 && out.n < Fields::kMost) {
      if (start == kNone) {
        const uint64_t m = words >> pos;
        if (m == 0) break;
        pos += static_cast<size_t>(__builtin_ctzll(m));
        start = base + pos;
      }
      const uint64_t e = blanks >> pos;
      if (e == 0) break;  // the field goes on in the next 64 bytes
      pos += static_cast<size_t>(__builtin_ctzll(e));
      const size_t end = std::min(base + pos, line.size());
      out.Add(line.data() + start, end - start);
      start = kNone;
    }
  }
  if (start != kNone && out.n < Fields::kMost) out.Add(line.data() + start, line.size() - start);
}

// A month's three letters as one number, and its slot in a table of 32
// that holds each month in a slot of its own: one look-up and no branch on
// which month it is (a listing's months vary from line to line, and a
// switch over them mispredicted most of them).
constexpr uint32_t MonthKey(const char* p) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(p[0])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8) | static_cast<uint8_t>(p[2]);
}
constexpr uint32_t MonthSlot(uint32_t key) {
  return (key * 286659u) >> 27;
}
struct Months {
  uint32_t at[32] = {};  // 0 (no month's key) in the slots of none
  constexpr Months() {
    constexpr std::string_view kNames = "JanFebMarAprMayJunJulAugSepOctNovDec";
    for (size_t i = 0; i < kNames.size(); i += 3) {
      const uint32_t key = MonthKey(kNames.data() + i);
      if (at[MonthSlot(key)] != 0) throw "two months share a slot";
      at[MonthSlot(key)] = key;
    }
  }
};
constexpr Months kMonths;

bool IsMonth(std::string_view s) {
  if (s.size() != 3) return false;
  const uint32_t key = MonthKey(s.data());
  return kMonths.at[MonthSlot(key)] == key;
}

// A day of the month, 1 to 31, of one or two digits ("01" too). Tested
// without a branch on its width, which varies from line to line.
bool IsDay(std::string_view s) {
  if (s.empty() || s.size() > 2) return false;
  const auto a = static_cast<unsigned>(static_cast<uint8_t>(s[0]) - '0');
  const auto b = static_cast<unsigned>(static_cast<uint8_t>(s[s.size() - 1]) - '0');
  const bool two = s.size() == 2;
  const unsigned day = two ? a * 10 + b : a;
  return (a < 10) & (b < 10) & (day >= 1) & (day <= 31);
}

// The last field of an `ls` date: a year of four digits or HH:MM, told
// apart without a branch (the two come mixed in a listing).
bool IsYearOrTime(std::string_view s) {
  const size_t n = s.size();
  if (n < 4 || n > 5) return false;
  const auto digit = [&](size_t i) {
    return static_cast<unsigned>(static_cast<uint8_t>(s[i]) - unsigned{'0'} < 10);
  };
  const unsigned head = digit(0) + digit(1) + digit(3);  // 3 when all are
  const unsigned third = digit(2), last = digit(n - 1);
  const bool year = (n == 4) & (third != 0);
  const bool time = (n == 5) & (s[2] == ':') & (last != 0);
  return (head == 3) & (year | time);
}

// HH:MM, and with `seconds` HH:MM:SS with an optional fraction.
bool IsTime(std::string_view s, bool seconds) {
  if (s.size() < 5 || !AllDigits(s.substr(0, 2)) || s[2] != ':' || !AllDigits(s.substr(3, 2)))
    return false;
  if (!seconds) return s.size() == 5;
  if (s.size() < 8 || s[5] != ':' || !AllDigits(s.substr(6, 2))) return false;
  return s.size() == 8 || (s[8] == '.' && AllDigits(s.substr(9), 1, 9));
}

// YYYY-MM-DD, or without the year MM-DD.
bool IsIsoDay(std::string_view s, bool year) {
  if (year) {
    if (s.size() != 10 || !AllDigits(s.substr(0, 4)) || s[4] != '-') return false;
    s.remove_prefix(5);
  }
  return s.size() == 5 && AllDigits(s.substr(0, 2)) && s[2] == '-' && AllDigits(s.substr(3, 2));
}

bool IsZone(std::string_view s) {
  return s.size() == 5 && (s[0] == '+' || s[0] == '-') && AllDigits(s.substr(1));
}

// How many fields from `k` on make a date, 0 when they make none:
// "Jan 12  2019", "Jan 12 13:45", "2019-01-12 13:45",
// "2019-01-12 13:45:00.000000000 +0000", "2019-01-12" and "01-12 13:45".
size_t DateFields(const Fields& fs, size_t k) {
  auto at = [&](size_t i) { return fs[k + i]; };
  if (IsMonth(at(0))) {
    const bool day = IsDay(at(1));
    const bool end = IsYearOrTime(at(2));
    return (day & end) ? 3 : 0;
  }
  if (IsIsoDay(at(0), true)) {
    if (IsTime(at(1), true) && IsZone(at(2))) return 3;
    if (IsTime(at(1), false)) return 2;
    return 1;
  }
  if (IsIsoDay(at(0), false) && IsTime(at(1), false)) return 2;
  return 0;
}

// Up to eight digits ending at `end` in `line`, with eight bytes of the
// line before `end`: tested as one word, the bytes before the field
// counted as zeros. Gives the value, or -1 when a byte is no digit.
[[gnu::always_inline]] inline int64_t EightDigitsAt(std::string_view line, size_t end, size_t n) {
  constexpr uint64_t kZeros = 0x3030303030303030u, kHigh = 0xF0F0F0F0F0F0F0F0u;
  uint64_t v;
  std::memcpy(&v, line.data() + end - 8, 8);
  const uint64_t mine = ~uint64_t{0} << (8 * (8 - n));
  v = (v & mine) | (kZeros & ~mine);
  // Each byte 0x30-0x39: 3 above, and 6 more leaves it so.
  if ((v & kHigh) != kZeros || ((v + 0x0606060606060606u) & kHigh) != kZeros) return -1;
  return static_cast<int64_t>(EightDigits(v));
}

// The size field `s` into `size`: 1 to 19 digits, else false. It lies in
// `line` (which is not copied), and up to eight digits with eight bytes of
// the line before its end they are read as one word, tested and combined
// at once: a loop over the digits mispredicted its end, the sizes'
// widths varying from line to line.
bool SizeField(std::string_view s, std::string_view line, int64_t& size) {
  if (s.empty() || s.size() > 19) return false;
  const char* end = s.data() + s.size();
  if constexpr (std::endian::native == std::endian::little) {
    const auto at_end = static_cast<size_t>(end - line.data());
    if (s.size() <= 8 && at_end >= 8) {
      size = EightDigitsAt(line, at_end, s.size());
      return size >= 0;
    }
  }
  uint64_t v = 0;
  for (char c : s) {
    if (!Digit(c)) return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // Nineteen digits may pass what an int64_t holds: such a size is the
  // most the tree keeps anyway.
  size = static_cast<int64_t>(std::min<uint64_t>(v, INT64_MAX));
  return true;
}

// The rest of an entry line whose date is [date_at, date_end) and whose
// size field held `size`, into `out`: one blank after the date, then the
// name, blanks and all, and a link's target after its arrow.
void EndEntry(std::string_view line, size_t date_at, size_t date_end, char kind, int64_t size,
              ListingLine& out) {
  // Kept here until the end: a field of `out` read back right after it was
  // written waited for the store.
  std::string_view name = line.substr(date_end + 1), target;
  if (kind == 'l') {
    const size_t arrow = name.find(" -> ");
    if (arrow != std::string_view::npos) {
      target = name.substr(arrow + 4);
      name = name.substr(0, arrow);
    }
  }
  out.date = line.substr(date_at, date_end - date_at);
  out.name = name;
  out.target = target;
  out.size = size;
  if (name.empty()) return;
  if (name == "." || name == "..")
    out.kind = ListingLine::Skipped;
  else
    out.kind = kind == 'd' ? ListingLine::Dir : ListingLine::File;
}

// The entry line whose date begins at field `k` of `fs`, into `out`; false
// when the fields there make no entry's.
bool EntryAt(std::string_view line, const Fields& fs, size_t k, char kind, ListingLine& out) {
  if (k >= fs.n) return false;
  const size_t date_n = DateFields(fs, k);
  int64_t size;
  if (date_n == 0 || !AllDigits(fs[0]) || !SizeField(fs[k - 1], line, size)) return false;
  const std::string_view last = fs[k + date_n - 1];
  const size_t date_at = static_cast<size_t>(fs[k].data() - line.data());
  const size_t date_end = static_cast<size_t>(last.data() - line.data()) + last.size();
  if (date_end + 1 < line.size()) EndEntry(line, date_at, date_end, kind, size, out);
  return true;
}

// The line most listings are made of, as GNU ls writes it (BSD's too when
// it shows the group): a mode of ten characters, links, owner, group and
// size, then a date of twelve columns ("Feb  1  2020", "Feb 12 13:45") and
// the name, every field before the date in the first 64 bytes. The fields
// are found from the blanks of those bytes at once and the date by its
// columns, with no loop over fields of varying count and no branch on
// their widths: the general reading below spent most of its time there.
// False, with `out` untouched, for any other line, which the general
// reading then reads; where it gives true, its result is the general
// reading's.
bool CommonEntry(std::string_view line, char kind, ListingLine& out) {
  if constexpr (std::endian::native != std::endian::little) return false;
  // An ACL's "+" and its kin after the mode, or a line too short for one.
  if (line.size() < 16 || line[10] != ' ') return false;
  const uint64_t words = ~BlankMask64(line);
  // Each field's first and last byte, the mode's left out.
  uint64_t firsts = words & ~(words << 1) & ~uint64_t{1};
  uint64_t lasts = words & ~(words >> 1) & ~(uint64_t{1} << 9);
  // A word in the last byte may go on past the 64.
  if (line.size() > 64) lasts &= ~(uint64_t{1} << 63);
  // Links, owner, group and size, then the month's first byte.
  size_t at[5], end[4];
  for (size_t i = 0; i < 4; ++i) {
    if (lasts == 0) return false;
    at[i] = static_cast<size_t>(__builtin_ctzll(firsts));
    end[i] = static_cast<size_t>(__builtin_ctzll(lasts)) + 1;
    firsts &= firsts - 1;
    lasts &= lasts - 1;
  }
  if (firsts == 0) return false;
  const size_t m = static_cast<size_t>(__builtin_ctzll(firsts));
  // The date's twelve bytes, one blank and at least a byte of the name.
  if (m + 13 >= line.size() || end[0] - at[0] > 8 || end[3] - at[3] > 8) return false;
  const auto byte = [&](size_t i) {
    return static_cast<unsigned>(static_cast<uint8_t>(line[m + i]));
  };
  const auto digit = [&](size_t i) { return static_cast<unsigned>(byte(i) - unsigned{'0'} < 10); };
  // All in arithmetic: a branch on the day's width or on a year against a
  // time mispredicts, both varying from line to line.
  // The day right-aligned in two columns, 1 to 31 ("01" too).
  const unsigned one_wide = byte(4) == ' ';
  const unsigned day = ((byte(4) - '0') * 10 & (one_wide - 1)) + (byte(5) - '0');
  const unsigned day_ok = (one_wide | digit(4)) & digit(5) & (day - 1 < 31);
  // A year right-aligned in five columns, or HH:MM.
  const unsigned year = (byte(7) == ' ') & digit(9);
  const unsigned time = digit(7) & (byte(9) == ':');
  const unsigned end_ok = (year | time) & digit(8) & digit(10) & digit(11);
  const unsigned date = unsigned{IsMonth(line.substr(m, 3))} & (byte(3) == ' ') & day_ok &
                        (byte(6) == ' ') & end_ok & (byte(12) == ' ');
  if (!date || EightDigitsAt(line, end[0], end[0] - at[0]) < 0) return false;
  const int64_t size = EightDigitsAt(line, end[3], end[3] - at[3]);
  if (size < 0) return false;
  EndEntry(line, m, m + 12, kind, size, out);
  return true;
}
}  // namespace

bool IsListing(std::string_view ahead, bool whole) {
  if (!whole) {
    // Only whole lines count.
    const size_t last = ahead.rfind('\n');
    ahead = last == std::string_view::npos ? std::string_view() : ahead.substr(0, last + 1);
  }
  auto next = [&]() {
    const size_t lf = ahead.find('\n');
    std::string_view line = ahead.substr(0, lf);
    ahead = lf == std::string_view::npos ? std::string_view() : ahead.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  std::string_view first;
  do {
    if (ahead.empty()) return false;
    first = next();
  } while (Blank(first));
  const bool more = !ahead.empty();
  // The line after the first must be known.
  if (!more && !whole) return false;
  const std::string_view second = next();
  if (IsTotal(first)) return !more || Blank(second) || IsMode(second);
  return first.back() == ':' && IsTotal(second);
}

ListingLine ReadListingLine(std::string_view line) {
  ListingLine out;
  if (Blank(line)) {
    out.kind = ListingLine::Blank;
    return out;
  }
  if (IsMode(line)) {
    const char kind = line[0];
    if (kind != '-' && kind != 'd' && kind != 'l') {
      out.kind = ListingLine::Skipped;
      return out;
    }
    // After the mode, an ACL's "+" or a security context's "." or "@".
    if (line.size() > 10 && CommonEntry(line, kind, out)) return out;
    size_t at = 10;
    if (at < line.size() && line[at] != ' ') ++at;
    if (at < line.size() && line[at] != ' ') return out;
    Fields fs;
    Split(line, at, fs);
    // Links, owner, group, size (GNU, the more common, first) or links,
    // owner, size (BSD). At most one can match: the field before a date
    // is the size, all digits, which no date begins with.
    if (!EntryAt(line, fs, 4, kind, out)) EntryAt(line, fs, 3, kind, out);
    return out;
  }
  if (IsTotal(line)) {
    out.kind = ListingLine::Total;
    return out;
  }
  if (line.back() == ':') {
    out.kind = ListingLine::Header;
    out.name = line.substr(0, line.size() - 1);
  }
  return out;
}

namespace {
// A header's path below the root, which the first header named.
std::string_view BelowRoot(std::string_view path, std::string_view root) {
  if (!root.empty() && path.substr(0, root.size()) == root &&
      (path.size() == root.size() || path[root.size()] == '/' || root.back() == '/'))
    return path.substr(root.size());
  // Else read from the top: "./a/b", "a/b" and "/a/b" alike.
  while (path.substr(0, 2) == "./") path.remove_prefix(2);
  if (path == ".") return {};
  return path;
}
}  // namespace

tree::DirP ListedDir(tree::RootO& root, std::string_view path, std::string_view root_path) {
  return root.FindDir(BelowRoot(path, root_path));
}

bool ListingMayCutAfter(std::string_view) {
  return true;
}

void AddListed(tree::DirO& dir, const ListingLine& l) {
  if (l.kind == ListingLine::Dir) {
    dir.AddDir(l.name, l.date);
  } else if (l.target.empty()) {
    dir.AddFile(l.name, l.date, l.size);
  } else {
    // The date, the arrow and the target as one description; a buffer of
    // the thread's own, as parts are parsed side by side.
    thread_local std::string desc;
    desc.assign(l.date).append(" -> ").append(l.target);
    dir.AddFile(l.name, desc, l.size);
  }
}

void ParseListing(tree::RootO& root, InputO& f00, LoadResult& result) {
  result.listing = true;
  tree::DirP cur = &root;
  std::string root_path;
  bool first = true;  // no header nor entry yet
  while (!f00.Ended()) {
    const std::string_view line = f00.NextLine();
    const ListingLine l = ReadListingLine(line);
    switch (l.kind) {
      case ListingLine::Blank:
        continue;
      case ListingLine::Total:
      case ListingLine::Skipped:
        break;
      case ListingLine::Header:
        if (first)
          root_path.assign(l.name);
        else
          cur = ListedDir(root, l.name, root_path);
        break;
      case ListingLine::Dir:
      case ListingLine::File:
        AddListed(*cur, l);
        break;
      case ListingLine::Unknown:
        if (result.skipped++ == 0) result.first_skipped.assign(line);
        break;
    }
    first = false;
  }
}

}  // namespace xov::index
