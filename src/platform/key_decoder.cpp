// Key decoding for xterm, rxvt, screen, tmux and the Linux console.
#include "platform/key_decoder.h"

#include <cstdint>

#include "console/cp437.h"
#include "console/keyboard.h"

namespace xov::platform {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t LeftScan = 75, RightScan = 77;
// A string sequence (OSC, DCS...) longer than this is given up on, so that an
// unterminated one cannot hold the input forever.
constexpr size_t kMaxString = 4096;
// A control sequence longer than this is not one a terminal sends for a key:
// its first kMaxControl bytes are dropped. The cut depends on those bytes
// alone, so it falls in the same place however the input came apart.
constexpr size_t kMaxControl = 64;

Decoded Need() {
  return {KeyEvent::NeedMore, 0, {}};
}
Decoded Key(size_t used, uint8_t ch) {
  return {KeyEvent::Key, used, {ch, 0}};
}
Decoded Ext(size_t used, uint8_t scan) {
  return {KeyEvent::Key, used, {0, scan}};
}
Decoded Drop(size_t used) {
  return {KeyEvent::Drop, used, {}};
}
// What to do with the start of a sequence: wait for the rest, or once the
// wait has run out, swallow what came.
Decoded Unfinished(size_t have, bool expired) {
  return expired ? Drop(have) : Need();
}

uint8_t Byte(std::string_view s, size_t i) {
  return static_cast<uint8_t>(s[i]);
}

// PC scan code of a letter key; 0 for anything else.
uint8_t LetterScan(uint8_t c) {
  static constexpr char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return 0;
  for (size_t i = 0; i + 1 < sizeof kRows; ++i)
    if (kRows[i] == c) return static_cast<uint8_t>(16 + i);
  return 0;
}

// Keys named by a final letter, in CSI and SS3 forms alike.
uint8_t FinalScan(uint8_t final) {
  switch (final) {
    case 'A':
    case 'a':
      return console::Up;
    case 'B':
    case 'b':
      return console::Down;
    case 'C':
    case 'c':
      return RightScan;
    case 'D':
    case 'd':
      return LeftScan;
    case 'H':
      return console::Home;
    case 'F':
      return console::EndK;
    case 'P':
      return console::F1;
    case 'R':
      return console::F3;
    case 'S':
      return console::F4;
    default:
      return 0;
  }
}

// The keypad in application mode, which curses' keypad mode turns on: rxvt
// sends ESC O and a letter for each keypad key. The digit keys count as the
// PC keypad's with NumLock off, as their terminfo names them.
uint8_t KeypadScan(uint8_t final) {
  switch (final) {
    case 'q':
      return console::EndK;
    case 'r':
      return console::Down;
    case 's':
      return console::PgDn;
    case 't':
      return LeftScan;
    case 'v':
      return RightScan;
    case 'w':
      return console::Home;
    case 'x':
      return console::Up;
    case 'y':
      return console::PgUp;
    case 'n':
      return console::Del;
    case 'p':
      return console::Ins;
    default:
      return 0;  // 5 has no key of ours
  }
}

// Keys of the form CSI n ~ (rxvt also ends them with ^, $ or @ for modifiers).
uint8_t TildeScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return console::Home;
    case 4:
    case 8:
      return console::EndK;
    case 3:
      return console::Del;
    case 5:
      return console::PgUp;
    case 6:
      return console::PgDn;
    case 2:
      return console::Ins;
    case 11:
      return console::F1;
    case 13:
      return console::F3;
    case 14:
      return console::F4;
    case 15:
      return console::F5;
    case 17:
      return console::F6;
    case 20:
      return console::F9;
    case 21:
      return console::F10;
    default:
      return 0;  // F2, F7, F8, F11 and up, a paste's end without its start
  }
}

// Leading decimal number of a parameter string, or -1.
int FirstNumber(std::string_view params) {
  int n = -1;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = (n < 0 ? 0 : n * 10) + (c - '0');
    if (n > 100000) return -1;
  }
  return n;
}

// The numbers of a parameter string "a;b;c"; false unless it is three
// decimal numbers.
bool ThreeNumbers(std::string_view params, int (&n)[3]) {
  int k = 0;
  n[0] = -1;
  for (const char c : params) {
    if (c == ';') {
      if (n[k] < 0 || ++k == 3) return false;
      n[k] = -1;
      continue;
    }
    if (c < '0' || c > '9') return false;
    n[k] = (n[k] < 0 ? 0 : n[k] * 10) + (c - '0');
    if (n[k] > 100000) return false;
  }
  return k == 2 && n[2] >= 0;
}

// An SGR mouse report, ESC [ < button ; column ; row M (a press) or m (a
// release). The left button's press and the wheel are events of ours; a
// release, a drag, the other buttons and anything with Shift, Ctrl or Alt
// held are dropped (Shift is the terminal's own selection).
Decoded Mouse(std::string_view params, bool press, size_t used) {
  constexpr int kShift = 4, kAlt = 8, kCtrl = 16, kMotion = 32, kWheel = 64;
  int n[3];
  if (!press || !ThreeNumbers(params, n) || n[1] < 1 || n[2] < 1 || n[1] > 0xFFFF || n[2] > 0xFFFF)
    return Drop(used);
  const int button = n[0];
  if ((button & (kShift | kAlt | kCtrl | kMotion)) != 0) return Drop(used);
  uint8_t scan = 0;
  if (button == 0) scan = console::ClickScan;
  if (button == kWheel) scan = console::WheelUpScan;
  if (button == kWheel + 1) scan = console::WheelDownScan;
  if (scan == 0) return Drop(used);
  Decoded d = Ext(used, scan);
  d.key.col = static_cast<uint16_t>(n[1]);
  d.key.row = static_cast<uint16_t>(n[2]);
  return d;
}

// ESC [ ... : cursor and editing keys, and the reports a terminal may send
// unasked (mouse, focus), all of which are swallowed whole.
Decoded Csi(std::string_view s, bool expired) {
  if (s.size() < 3) return Unfinished(s.size(), expired);
  if (s[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
    if (s.size() < 4) return Unfinished(s.size(), expired);
    constexpr uint8_t kLinuxF[] = {console::F1, 0, console::F3, console::F4, console::F5};
    if (s[3] < 'A' || s[3] > 'E') return Drop(3);
    const uint8_t scan = kLinuxF[s[3] - 'A'];
    return scan != 0 ? Ext(4, scan) : Drop(4);
  }
  if (s[2] == 'M') {  // X10 mouse report: three bytes follow
    return s.size() < 6 ? Unfinished(s.size(), expired) : Drop(6);
  }
  size_t i = 2;
  while (i < s.size() && i < kMaxControl && Byte(s, i) >= 0x30 && Byte(s, i) <= 0x3F) ++i;
  size_t params_end = i;
  // rxvt ends shifted keys with '$', which is otherwise an intermediate byte.
  bool rxvt_shift = i < s.size() && s[i] == '$' && i > 2 && s[2] >= '0' && s[2] <= '9';
  while (!rxvt_shift && i < s.size() && i < kMaxControl && Byte(s, i) >= 0x20 && Byte(s, i) <= 0x2F)
    ++i;
  if (i == kMaxControl) return Drop(i);
  if (i == s.size()) return Unfinished(s.size(), expired);
  uint8_t final = Byte(s, i);
  if (!rxvt_shift && (final < 0x40 || final > 0x7E))
    return Drop(i);  // broken off: the odd byte starts anew
  Decoded dropped = Drop(i + 1);
  std::string_view params = s.substr(2, params_end - 2);
  if (params_end != i) return dropped;  // intermediate bytes: no key has them
  if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm'))
    return Mouse(params.substr(1), final == 'M', i + 1);
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return dropped;  // <, =, >, ?
  // F3 with modifiers, ESC [ 1 ; m R; with other numbers it is the
  // terminal's report of the cursor's place.
  if (final == 'R' && !params.empty() && !params.starts_with("1;")) return dropped;
  if (final == '~' && params == "200") return Ext(i + 1, console::PasteBeginScan);
  uint8_t scan = 0;
  if (final == '~' || final == '^' || final == '$' || final == '@')
    scan = params.empty() ? 0 : TildeScan(FirstNumber(params));
  else
    scan = FinalScan(final);  // also takes the modified forms ESC [ 1 ; 5 A
  return scan != 0 ? Ext(i + 1, scan) : dropped;
}

// ESC O x: cursor keys in application mode, F1, the keypad.
Decoded Ss3(std::string_view s, bool expired) {
  if (s.size() < 3) return expired ? Ext(2, LetterScan('O')) : Need();  // Alt-O
  size_t i = 2;
  while (i < s.size() && i < kMaxControl && Byte(s, i) >= 0x30 && Byte(s, i) <= 0x3F) ++i;
  if (i == kMaxControl) return Drop(i);
  if (i == s.size()) return Unfinished(s.size(), expired);
  uint8_t final = Byte(s, i);
  if (final < 0x40 || final > 0x7E) return Drop(i);
  if (final == 'M') return Key(i + 1, console::Enter);
  // The keypad's * + , - / as the characters on them.
  if (final >= 'j' && final <= 'o' && final != 'n')
    return Key(i + 1, static_cast<uint8_t>('*' + (final - 'j')));
  uint8_t scan = FinalScan(final);
  if (scan == 0) scan = KeypadScan(final);
  return scan != 0 ? Ext(i + 1, scan) : Drop(i + 1);
}

// OSC, DCS, APC, PM: a string up to BEL or ESC \, swallowed whole.
Decoded String(std::string_view s, bool expired) {
  for (size_t i = 2; i < s.size() && i < kMaxString; ++i) {
    uint8_t b = Byte(s, i);
    if (b == 0x07) return Drop(i + 1);
    if (b == 0x18 || b == 0x1A) return Drop(i + 1);  // CAN, SUB cancel it
    if (b == kEsc) {
      if (i + 1 == s.size()) return Unfinished(s.size(), expired);
      return Drop(s[i + 1] == '\\' ? i + 2 : i);  // another ESC ends it and starts anew
    }
  }
  return s.size() >= kMaxString ? Drop(kMaxString) : Unfinished(s.size(), expired);
}

Decoded Escape(std::string_view s, bool expired, bool utf8) {
  if (s.size() == 1) return expired ? Key(1, console::Esc) : Need();
  uint8_t c = Byte(s, 1);
  switch (c) {
    case '[':
      return Csi(s, expired);
    case 'O':
      return Ss3(s, expired);
    case 'P':  // DCS, or Alt-P when nothing follows
      if (s.size() == 2) return expired ? Ext(2, LetterScan('P')) : Need();
      return String(s, expired);
    case ']':
    case '_':
    case '^':
      return String(s, expired);
    default:
      break;
  }
  if (uint8_t scan = LetterScan(c)) return Ext(2, scan);
  // ESC before any other key is Alt with that key: none of ours. Swallow the
  // pair, but two Escs in a row are two Escs.
  Decoded rest = DecodeKey(s.substr(1), expired, utf8);
  if (rest.event == KeyEvent::NeedMore) return rest;
  if (c == kEsc && rest.event == KeyEvent::Key && rest.used == 1) return Key(1, console::Esc);
  return Drop(1 + rest.used);
}

Decoded Character(char32_t cp, size_t used) {
  if (cp < 0xA0) return Drop(used);  // C1 controls
  Decoded d = {KeyEvent::DropBell, used, {}, cp};
  if (auto byte = console::Cp437Byte(cp)) d.event = KeyEvent::Key, d.key = {*byte, 0, cp};
  return d;
}

Decoded Utf8(std::string_view s, bool expired) {
  uint8_t lead = Byte(s, 0);
  size_t len;
  char32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte, against overlong forms
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return Drop(1);
  }
  for (size_t i = 1; i < len; ++i) {
    if (i == s.size()) return Unfinished(i, expired);
    uint8_t b = Byte(s, i);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return Drop(i);
    cp = (cp << 6) | (b & 0x3F);
  }
  return Character(cp, len);
}

constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

Decoded DecodeKey(std::string_view s, bool expired, bool utf8) {
  if (s.empty()) return Need();
  uint8_t b = Byte(s, 0);
  if (b == kEsc) return Escape(s, expired, utf8);
  if (b >= 0x80) return utf8 ? Utf8(s, expired) : Character(b, 1);
  switch (b) {
    case 0:
      return Drop(1);  // Ctrl-Space: no key of the PC keyboard gives it
    case 8:
    case 127:
      return Key(1, console::BackS);
    case 10:
    case 13:
      return Key(1, console::Enter);
    case 12:
      return {KeyEvent::Repaint, 1, {}};
    default:
      return Key(1, b);
  }
}

Decoded DecodePasted(std::string_view s, bool expired, bool utf8) {
  if (s.empty()) return Need();
  uint8_t b = Byte(s, 0);
  if (b == kEsc) {
    if (s.starts_with(kPasteEnd)) return Ext(kPasteEnd.size(), console::PasteEndScan);
    if (kPasteEnd.starts_with(s)) return expired ? Key(1, kEsc) : Need();
    return Key(1, kEsc);
  }
  if (b == 0) return Drop(1);  // 0 would announce an extended key
  if (b < 0x80) return Key(1, b);
  Decoded d = utf8 ? Utf8(s, expired) : Character(b, 1);
  // A pasted character the code page cannot hold is left out without a bell
  // for each: a paste of foreign text would ring on and on.
  if (d.event == KeyEvent::DropBell) d.event = KeyEvent::Drop;
  return d;
}

Decoded ForView(Decoded d, console::Encoding view) {
  const bool dropped = d.event == KeyEvent::DropBell || d.event == KeyEvent::Drop;
  if (dropped && d.text != 0 && view != console::Encoding::Cp437) {
    d.event = KeyEvent::Key;
    d.key = {0, 0, d.text};
  }
  return d;
}

console::KeyStroke ClickCounter::Classify(console::KeyStroke click, int64_t ms) {
  if (click.scan != console::ClickScan) return click;
  const bool second = armed_ && click.col == col_ && click.row == row_ && ms - ms_ >= 0 &&
                      ms - ms_ <= DoubleClickMs;
  armed_ = !second;
  col_ = click.col;
  row_ = click.row;
  ms_ = ms;
  if (second) click.scan = console::DoubleClickScan;
  return click;
}

}  // namespace xov::platform
