// Decoding the three encodings and placing their characters in cells.
#include "console/text_cells.h"

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <optional>

#include "console/cp437.h"

namespace xov::console {
namespace {

// Windows-1252's characters at 0x80-0x9F; 0 where it has none.
constexpr char16_t kWin1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t Latin1(uint8_t b) {
  if (b < 0x80 || b >= 0xA0) return b;
  char16_t cp = kWin1252[b - 0x80];
  return cp == 0 ? Replacement : cp;
}

bool Continuation(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// The code point at s[i], moving i past it. A byte that starts no valid
// sequence, or the valid start of a sequence cut short, gives one U+FFFD
// (the maximal-subpart rule), so a stray byte never eats its neighbours.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = at(i);
  size_t len;
  char32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (lead < 0xC2) {
    ++i;
    return lead < 0x80 ? lead : Replacement;
  } else if (lead < 0xE0) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead < 0xF0) {
    len = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead < 0xF5) {
    len = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    ++i;
    return Replacement;
  }
  size_t k = i + 1;
  for (size_t n = 1; n < len; ++n, ++k) {
    const bool ok = k < s.size() && (n == 1 ? at(k) >= lo && at(k) <= hi : Continuation(at(k)));
    if (!ok) {
      i = k;
      return Replacement;
    }
    cp = (cp << 6) | (at(k) & 0x3F);
  }
  i = k;
  return cp;
}

// wcwidth in the terminal's locale when that is UTF-8; otherwise in a UTF-8
// locale of its own, so that the layout is the same whatever the terminal
// can show (it then shows stand-ins in the same columns).
int Width(char32_t cp) {
  if (MB_CUR_MAX > 1) return wcwidth(static_cast<wchar_t>(cp));
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (utf8 == locale_t{}) return 1;
  locale_t was = uselocale(utf8);
  int w = wcwidth(static_cast<wchar_t>(cp));
  uselocale(was);
  return w;
}

Cell ByteCell(uint8_t b) {
  Cell c;
  c.chr = b;
  return c;
}

Cell TextCell(char32_t cp) {
  Cell c;
  c.text = cp;
  c.chr = cp == Replacement ? '?' : Cp437Byte(cp).value_or('?');
  return c;
}

// The bidirectional formatting characters: wcwidth gives them no width,
// as it does marks, but a terminal that lays out right-to-left text would
// obey them and show the rest of the row in another order than its bytes.
bool BidiControl(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

void AddMark(Cell& c, char32_t mark) {
  if (c.marks < MaxMarks) c.mark[c.marks++] = mark;
}

}  // namespace

Placed PlaceCodePoint(char32_t cp) {
  // ASCII, and the C0 controls and DEL as their code page 437 glyphs, as
  // in an index read in code page 437.
  if (cp < 0x80) return {ByteCell(static_cast<uint8_t>(cp)), 1};
  const int w = Width(cp);
  if (w < 0 || BidiControl(cp)) return {TextCell(Replacement), 1};
  return {TextCell(cp), w > 2 ? 2 : w};
}

int64_t LayOutText(std::string_view bytes, Encoding enc, Cell* row, int64_t col, int64_t width) {
  if (enc == Encoding::Cp437) {
    for (char b : bytes) {
      if (col < width) row[col] = ByteCell(static_cast<uint8_t>(b));
      ++col;
    }
    return col;
  }
  // The cell the last character went to, for the marks after it; -1 when
  // there is none yet or it was cut off.
  int64_t last = -1;
  bool any = false;
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    char32_t cp;
    if (b < 0x80) {
      cp = b;
      ++i;
    } else if (enc == Encoding::Utf8) {
      cp = DecodeUtf8(bytes, i);
    } else {
      cp = Latin1(b);
      ++i;
    }
    Placed p = PlaceCodePoint(cp);
    if (p.cols == 0) {
      if (any) {
        if (last >= 0) AddMark(row[last], cp);
        continue;
      }
      // A mark with no letter before it in this text goes on a blank.
      Cell blank = TextCell(U' ');
      AddMark(blank, cp);
      p = {blank, 1};
    }
    any = true;
    if (col + p.cols <= width) {
      row[col] = p.cell;
      if (p.cols == 2) {
        row[col + 1] = ByteCell(' ');
        row[col + 1].text = WideTail;
      }
      last = col;
    } else {
      if (col < width) row[col] = ByteCell(' ');  // no half of a wide character
      last = -1;
    }
    col += p.cols;
  }
  return col;
}

std::string_view EncodingName(Encoding enc) {
  switch (enc) {
    case Encoding::Utf8:
      return "UTF-8";
    case Encoding::Latin1:
      return "Latin-1";
    case Encoding::Cp437:
      break;
  }
  return "code page 437";
}

std::optional<uint8_t> Latin1Byte(char32_t c) {
  if (c >= 0xA0 && c <= 0xFF) return static_cast<uint8_t>(c);
  for (uint8_t i = 0; i < 32; ++i)
    if (kWin1252[i] != 0 && kWin1252[i] == c) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

}  // namespace xov::console
