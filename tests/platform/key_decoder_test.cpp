// The key decoder against what real terminals send, as a table.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console/keyboard.h"

namespace xov::platform {
namespace {

using console::KeyStroke;

// One row of a decoding table: the bytes and whether the wait is over go in, and the event, the
// byte count and the key must come out. DecodeKey and DecodePasted are both checked with this
// type, by way of kUtf8Cases and kPasteCases, and ExpectCase does the comparing.
struct Case {
  const char* what;
  // A std::string can hold a NUL, but one converted from a plain literal ends before the first
  // NUL. The "nul" rows therefore build theirs with std::string(1, '\0').
  std::string bytes;
  // True when no further bytes are to be waited for. A lone ESC shows the effect: NeedMore with
  // false, the Esc key with true.
  bool expired;
  KeyEvent event;
  // How many bytes at the front the event takes up, which may be fewer than were given:
  // "\x1b[A\x1b[B" holds two keys and uses 3. It is 0 in the NeedMore rows, as those bytes must
  // stay for the next attempt.
  size_t used;
  // Compared whatever the event is, so a row without a key holds None and thereby requires the
  // decoder to hand back an empty stroke.
  KeyStroke key;
};

// A key without a character: ch is 0 and the scan code tells which key it is.
constexpr KeyStroke Ext(uint8_t scan) {
  return {0, scan};
}
// A key that is a character: ch holds its byte, in code page 437 beyond ASCII, so é is 130, and
// scan is 0.
constexpr KeyStroke Chr(uint8_t ch) {
  return {ch, 0};
}
// A mouse event on the cell at column `col`, row `row`.
constexpr KeyStroke Mouse(uint8_t scan, uint16_t col, uint16_t row) {
  // The cell is the one in the report, counted from 1: "\x1b[<0;10;5M" gives column 10, row 5,
  // while a report naming column 0 is dropped.
  KeyStroke k{0, scan};
  k.col = col;
  k.row = row;
  return k;
}
// The stroke expected with Drop, DropBell and NeedMore, and with Repaint, which is an event of its
// own and carries no key.
constexpr KeyStroke None{};
// Short names that keep a table row on one line. Drop and DropBell both use up their bytes without
// giving a key; DropBell is for a typed character that the code page has no usable byte for.
constexpr KeyEvent K = KeyEvent::Key, D = KeyEvent::Drop, N = KeyEvent::NeedMore,
                   B = KeyEvent::DropBell;

// A hex escape in a literal takes in every hex digit that follows, so "\x1b" followed by a, f or 1
// must be split into two literals, as in the alt-a row. The order of rows does not matter, but
// their names must differ even after CaseName has rewritten them. The overlong row has 2 + 100 + 1
// = 103 bytes, of which 64 are dropped at once; the remaining 39 are left for later calls.
const std::vector<Case> kUtf8Cases = {
    // xterm, normal and application cursor modes, and with modifiers
    {"xterm up", "\x1b[A", false, K, 3, Ext(console::Up)},
    {"xterm down", "\x1b[B", false, K, 3, Ext(console::Down)},
    {"xterm home", "\x1b[H", false, K, 3, Ext(console::Home)},
    {"xterm end", "\x1b[F", false, K, 3, Ext(console::EndK)},
    {"xterm pgup", "\x1b[5~", false, K, 4, Ext(console::PgUp)},
    {"xterm pgdn", "\x1b[6~", false, K, 4, Ext(console::PgDn)},
    {"xterm del", "\x1b[3~", false, K, 4, Ext(console::Del)},
    {"ss3 up", "\x1bOA", false, K, 3, Ext(console::Up)},
    {"ss3 down", "\x1bOB", false, K, 3, Ext(console::Down)},
    {"ss3 home", "\x1bOH", false, K, 3, Ext(console::Home)},
    {"ss3 end", "\x1bOF", false, K, 3, Ext(console::EndK)},
    {"ss3 f1", "\x1bOP", false, K, 3, Ext(console::F1)},
    {"keypad enter", "\x1bOM", false, K, 3, Chr(console::Enter)},
    {"ctrl-up", "\x1b[1;5A", false, K, 6, Ext(console::Up)},
    {"shift-home", "\x1b[1;2H", false, K, 6, Ext(console::Home)},
    {"ctrl-pgup", "\x1b[5;5~", false, K, 6, Ext(console::PgUp)},
    {"ctrl-f1", "\x1b[1;5P", false, K, 6, Ext(console::F1)},
    {"ss3 modified down", "\x1bO5B", false, K, 4, Ext(console::Down)},
    // rxvt
    {"rxvt home", "\x1b[7~", false, K, 4, Ext(console::Home)},
    {"rxvt end", "\x1b[8~", false, K, 4, Ext(console::EndK)},
    {"rxvt f1", "\x1b[11~", false, K, 5, Ext(console::F1)},
    {"rxvt ctrl-home", "\x1b[7^", false, K, 4, Ext(console::Home)},
    {"rxvt shift-pgdn", "\x1b[6$", false, K, 4, Ext(console::PgDn)},
    {"rxvt shift-up", "\x1b[a", false, K, 3, Ext(console::Up)},
    {"rxvt keypad up", "\x1bOx", false, K, 3, Ext(console::Up)},
    {"rxvt keypad down", "\x1bOr", false, K, 3, Ext(console::Down)},
    {"rxvt keypad home", "\x1bOw", false, K, 3, Ext(console::Home)},
    {"rxvt keypad end", "\x1bOq", false, K, 3, Ext(console::EndK)},
    {"rxvt keypad pgup", "\x1bOy", false, K, 3, Ext(console::PgUp)},
    {"rxvt keypad pgdn", "\x1bOs", false, K, 3, Ext(console::PgDn)},
    {"rxvt keypad del", "\x1bOn", false, K, 3, Ext(console::Del)},
    {"keypad plus", "\x1bOk", false, K, 3, Chr('+')},
    {"keypad minus", "\x1bOm", false, K, 3, Chr('-')},
    {"keypad star", "\x1bOj", false, K, 3, Chr('*')},
    {"keypad slash", "\x1bOo", false, K, 3, Chr('/')},
    {"keypad insert", "\x1bOp", false, K, 3, Ext(console::Ins)},
    // screen, tmux, the Linux console
    {"screen home", "\x1b[1~", false, K, 4, Ext(console::Home)},
    {"screen end", "\x1b[4~", false, K, 4, Ext(console::EndK)},
    {"linux f1", "\x1b[[A", false, K, 4, Ext(console::F1)},
    {"linux f2", "\x1b[[B", false, D, 4, None},
    {"linux f3", "\x1b[[C", false, K, 4, Ext(console::F3)},
    {"linux f4", "\x1b[[D", false, K, 4, Ext(console::F4)},
    {"linux f5", "\x1b[[E", false, K, 4, Ext(console::F5)},
    // function keys that stand for Alt keys, and the pick keys
    {"ss3 f3", "\x1bOR", false, K, 3, Ext(console::F3)},
    {"ss3 f4", "\x1bOS", false, K, 3, Ext(console::F4)},
    {"shift-f3", "\x1b[1;2R", false, K, 6, Ext(console::F3)},
    {"ctrl-f4", "\x1b[1;5S", false, K, 6, Ext(console::F4)},
    {"rxvt f3", "\x1b[13~", false, K, 5, Ext(console::F3)},
    {"rxvt f4", "\x1b[14~", false, K, 5, Ext(console::F4)},
    {"f5", "\x1b[15~", false, K, 5, Ext(console::F5)},
    {"f6", "\x1b[17~", false, K, 5, Ext(console::F6)},
    {"f9", "\x1b[20~", false, K, 5, Ext(console::F9)},
    {"f10", "\x1b[21~", false, K, 5, Ext(console::F10)},
    {"shift-f10", "\x1b[21;2~", false, K, 7, Ext(console::F10)},
    {"f7 is none of ours", "\x1b[18~", false, D, 5, None},
    {"insert", "\x1b[2~", false, K, 4, Ext(console::Ins)},
    {"alt-o", "\x1bo", false, K, 2, Ext(console::AltO)},
    // SGR mouse reports: the left press and the wheel, with their cell
    {"sgr click", "\x1b[<0;10;5M", false, K, 10, Mouse(console::ClickScan, 10, 5)},
    {"sgr click far out", "\x1b[<0;300;120M", false, K, 13, Mouse(console::ClickScan, 300, 120)},
    {"wheel up", "\x1b[<64;1;3M", false, K, 10, Mouse(console::WheelUpScan, 1, 3)},
    {"wheel down", "\x1b[<65;80;24M", false, K, 12, Mouse(console::WheelDownScan, 80, 24)},
    {"sgr mouse release", "\x1b[<0;10;5m", false, D, 10, None},
    {"wheel has no release", "\x1b[<64;1;3m", false, D, 10, None},
    {"middle button", "\x1b[<1;10;5M", false, D, 10, None},
    {"right button", "\x1b[<2;10;5M", false, D, 10, None},
    {"shift-click is the terminal's selection", "\x1b[<4;10;5M", false, D, 10, None},
    {"ctrl-click", "\x1b[<16;10;5M", false, D, 11, None},
    {"drag", "\x1b[<32;10;5M", false, D, 11, None},
    {"wheel sideways", "\x1b[<66;10;5M", false, D, 11, None},
    {"mouse report lacking a number", "\x1b[<0;10M", false, D, 8, None},
    {"mouse report at cell 0", "\x1b[<0;0;5M", false, D, 9, None},
    {"mouse report part", "\x1b[<64;1", false, N, 0, None},
    // plain keys
    {"backspace", "\x08", false, K, 1, Chr(console::BackS)},
    {"delete as backspace", "\x7f", false, K, 1, Chr(console::BackS)},
    {"enter cr", "\r", false, K, 1, Chr(console::Enter)},
    {"enter lf", "\n", false, K, 1, Chr(console::Enter)},
    {"letter", "a", false, K, 1, Chr('a')},
    {"question mark", "?", false, K, 1, Chr('?')},
    {"tab", "\t", false, K, 1, Chr(9)},
    {"ctrl-l repaints", "\x0c", false, KeyEvent::Repaint, 1, None},
    {"nul", std::string(1, '\0'), false, D, 1, None},
    {"only the first key", "\x1b[A\x1b[B", false, K, 3, Ext(console::Up)},
    // Esc and Alt
    {"esc within the wait", "\x1b", false, N, 0, None},
    {"lone esc", "\x1b", true, K, 1, Chr(console::Esc)},
    {"alt-s", "\x1bs", false, K, 2, Ext(console::AltS)},
    {"alt-S", "\x1bS", false, K, 2, Ext(console::AltS)},
    {"alt-a",
     "\x1b"
     "a",
     false, K, 2, Ext(console::AltA)},
    {"alt-f",
     "\x1b"
     "f",
     false, K, 2, Ext(console::AltF)},
    {"alt-h", "\x1bH", false, K, 2, Ext(console::AltH)},
    {"alt-q", "\x1bq", false, K, 2, Ext(16)},
    {"alt-p", "\x1bp", false, K, 2, Ext(25)},
    {"alt-l", "\x1bl", false, K, 2, Ext(38)},
    {"alt-z", "\x1bz", false, K, 2, Ext(44)},
    {"alt-m", "\x1bm", true, K, 2, Ext(50)},
    {"alt-O once the wait is over", "\x1bO", true, K, 2, Ext(24)},
    {"alt-P once the wait is over", "\x1bP", true, K, 2, Ext(25)},
    {"esc O may begin a key", "\x1bO", false, N, 0, None},
    {"esc P may begin a string", "\x1bP", false, N, 0, None},
    {"two escs are two", "\x1b\x1b", true, K, 1, Chr(console::Esc)},
    {"alt-up is no key of ours", "\x1b\x1b[A", false, D, 4, None},
    {"alt-digit",
     "\x1b"
     "1",
     false, D, 2, None},
    {"alt-enter", "\x1b\r", false, D, 2, None},
    {"alt with a non-ASCII letter", "\x1b\xc3\xa9", false, D, 3, None},
    // reports and keys we do not know: swallowed whole
    {"x10 mouse", "\x1b[M !!", false, D, 6, None},
    {"x10 mouse coordinates may look like keys", "\x1b[M\x1b[A", false, D, 6, None},
    {"focus in", "\x1b[I", false, D, 3, None},
    {"focus out", "\x1b[O", false, D, 3, None},
    {"paste start", "\x1b[200~", false, K, 6, Ext(console::PasteBeginScan)},
    {"paste start with a modifier is no mark", "\x1b[200^", false, D, 6, None},
    {"paste end without a start", "\x1b[201~", false, D, 6, None},
    {"shift-tab", "\x1b[Z", false, D, 3, None},
    {"ss3 f2", "\x1bOQ", false, D, 3, None},
    {"cursor report", "\x1b[12;40R", false, D, 8, None},
    {"device attributes", "\x1b[?62;22c", false, D, 9, None},
    {"csi with intermediate", "\x1b[1 q", false, D, 5, None},
    {"osc to bel", "\x1b]0;title\x07", false, D, 10, None},
    {"osc to st", "\x1b]0;t\x1b\\", false, D, 7, None},
    {"dcs", "\x1bPq#0\x1b\\", false, D, 7, None},
    {"apc", "\x1b_x\x07", false, D, 4, None},
    {"string ended by another esc", "\x1b]0;t\x1b[A", false, D, 5, None},
    {"csi broken by a control", "\x1b[1\x01", false, D, 3, None},
    // unfinished sequences wait, and are given up once the wait is over
    {"csi introducer", "\x1b[", false, N, 0, None},
    {"csi parameters", "\x1b[1;5", false, N, 0, None},
    {"tilde key", "\x1b[20", false, N, 0, None},
    {"linux prefix", "\x1b[[", false, N, 0, None},
    {"x10 mouse part", "\x1b[M!", false, N, 0, None},
    {"osc part", "\x1b]0;ti", false, N, 0, None},
    {"st part", "\x1b]0;t\x1b", false, N, 0, None},
    {"csi part given up", "\x1b[1;5", true, D, 5, None},
    {"csi introducer given up", "\x1b[", true, D, 2, None},
    {"osc part given up", "\x1b]0;ti", true, D, 6, None},
    {"overlong control is cut where the limit lies", "\x1b[" + std::string(100, '1') + "A", false,
     D, 64, None},
    // typed characters beyond ASCII
    {"e acute", "\xc3\xa9", false, K, 2, Chr(130)},
    {"u umlaut", "\xc3\xbc", false, K, 2, Chr(129)},
    {"box drawing", "\xe2\x94\x82", false, K, 3, Chr(179)},
    {"no-break space", "\xc2\xa0", false, K, 2, Chr(255)},
    {"euro has no byte", "\xe2\x82\xac", false, B, 3, None},
    {"alpha would mark an extended key", "\xce\xb1", false, B, 2, None},
    {"left arrow glyph is not Esc", "\xe2\x86\x90", false, B, 3, None},
    {"house glyph is not Backspace", "\xe2\x8c\x82", false, B, 3, None},
    {"emoji", "\xf0\x9f\x98\x80", false, B, 4, None},
    {"c1 control", "\xc2\x85", false, D, 2, None},
    {"utf-8 part", "\xc3", false, N, 0, None},
    {"utf-8 part given up", "\xe2\x94", true, D, 2, None},
    {"stray continuation", "\xa9x", false, D, 1, None},
    {"overlong", "\xc0\x80", false, D, 1, None},
    {"surrogate", "\xed\xa0\x80", false, D, 1, None},
    {"broken after the lead", "\xc3x", false, D, 1, None},
};

// The decision is the case's.
void ExpectCase(const Decoded& d, const Case& c) {
  // EXPECT rather than ASSERT lets a failing row report each field that differs. The stroke's text
  // field is not compared here; the ViewDecoding test looks at it.
  EXPECT_EQ(d.event, c.event);
  EXPECT_EQ(d.used, c.used);
  EXPECT_EQ(d.key.ch, c.key.ch);
  EXPECT_EQ(d.key.scan, c.key.scan);
  // For keys other than mouse events this checks that no cell is left in the stroke, since Ext and
  // Chr set none.
  EXPECT_EQ(d.key.col, c.key.col);
  EXPECT_EQ(d.key.row, c.key.row);
}

// Adds nothing to the base class; the type gives the suite its name and its parameter, so that
// this table and the paste table can be instantiated separately.
class Utf8Decoding : public testing::TestWithParam<Case> {};

// The last argument selects UTF-8. The Latin-1 tests pass false there.
TEST_P(Utf8Decoding, GivesTheEvent) {
  ExpectCase(DecodeKey(GetParam().bytes, GetParam().expired, true), GetParam());
}

// Makes the test name that googletest shows for a row. Such names may hold only letters, digits
// and underscores and must be unique within the suite, so "ctrl-up" becomes ctrl_up, and two
// descriptions that differ just in punctuation would collide.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  // The cast to unsigned char is needed because std::isalnum is undefined for negative values
  // other than EOF, which a plain char beyond ASCII may be.
  for (const char* p = info.param.what; *p != '\0'; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// Each row becomes a test of its own, such as Terminals/Utf8Decoding.GivesTheEvent/xterm_up, so
// one row can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Terminals, Utf8Decoding, testing::ValuesIn(kUtf8Cases), CaseName);

// With the last argument false each byte beyond ASCII is a whole character, so there is no lead
// byte to wait after, and a decision comes although the wait is not over.
TEST(Latin1Decoding, MapsBytesThroughTheCodePage) {
  EXPECT_EQ(DecodeKey("\xe9", false, false).key.ch, 130);                // é
  EXPECT_EQ(DecodeKey("\xfc", false, false).key.ch, 129);                // ü
  EXPECT_EQ(DecodeKey("\xa4", false, false).event, KeyEvent::DropBell);  // ¤
  EXPECT_EQ(DecodeKey("\x85", false, false).event, KeyEvent::Drop);      // C1
  // The same two bytes are one é in UTF-8 and use 2. Here the first is a character by itself and
  // the second stays for the next call.
  EXPECT_EQ(DecodeKey("\xc3\xa9", false, false).used, 1u);
}

TEST(Decoding, WithoutInputNeedsMore) {
  // Empty input gives NeedMore even after the wait is over, so a loop that drains its input has to
  // stop on empty input by itself, as DecodeStream does.
  EXPECT_EQ(DecodeKey("", true, true).event, KeyEvent::NeedMore);
}

// A string whose end does not come must not hold back later keys for ever. The input is 4 + 5000 =
// 5004 bytes; 4096 are dropped although the wait is not over, and the other 908 remain to be
// decoded. This limit is apart from the 64 bytes allowed to a control sequence in the table.
TEST(Decoding, GivesUpAnUnterminatedString) {
  std::string osc = "\x1b]0;" + std::string(5000, 'x');
  Decoded d = DecodeKey(osc, false, true);
  EXPECT_EQ(d.event, KeyEvent::Drop);
  EXPECT_EQ(d.used, 4096u);
}

// Decodes a stream to its end as the terminal does, inside a paste and out.
std::vector<std::pair<int, int>> DecodeStream(std::string_view rest) {
  // Pairs of ch and scan; the cell of a mouse event is not kept.
  std::vector<std::pair<int, int>> keys;
  // The decoders are plain functions, so the caller has to remember whether a paste is open and
  // pick the decoder by it.
  bool pasting = false;
  while (!rest.empty()) {
    // The wait counts as over for each call, so unfinished sequences are settled at once and
    // NeedMore would be an error.
    Decoded d = pasting ? DecodePasted(rest, true, true) : DecodeKey(rest, true, true);
    EXPECT_NE(d.event, KeyEvent::NeedMore);
    EXPECT_GT(d.used, 0u);
    // A failed EXPECT does not stop the loop, and an event that uses nothing would repeat without
    // end.
    if (d.used == 0) break;
    if (d.event == KeyEvent::Key) {
      keys.push_back({d.key.ch, d.key.scan});
      // Strokes with a character leave the state alone. Of the others, the start mark opens the
      // paste and the end mark closes it; a key such as Up sets false outside a paste, where it is
      // false already.
      if (d.key.ch == 0) pasting = d.key.scan == console::PasteBeginScan;
    }
    // Done for dropped events too, or the same bytes would be decoded again.
    rest.remove_prefix(d.used);
  }
  return keys;
}

// A stream of keys, reports and pasted text, decoded event by event: the
// reports vanish (a left press becomes a click), the keys stay in order,
// the paste is text between marks.
TEST(Decoding, SplitsAStream) {
  // The cursor-key bytes "\x1b[A" stand in the stream twice: before the paste they are one Up key,
  // inside it the three characters 27, '[' and 'A'. The focus report and the six-byte mouse report
  // leave no entry. Near the end "\x1b\x1b[O" leaves none either, so the single Esc comes from the
  // last byte.
  std::vector<std::pair<int, int>> want = {{0, console::Up},
                                           {'x', 0},
                                           {0, console::PasteBeginScan},
                                           {'h', 0},
                                           {27, 0},
                                           {'[', 0},
                                           {'A', 0},
                                           {'i', 0},
                                           {0, console::PasteEndScan},
                                           {0, console::Down},
                                           {0, console::ClickScan},
                                           {0, console::AltS},
                                           {console::Esc, 0}};
  EXPECT_EQ(DecodeStream("\x1b[Ax\x1b[200~h\x1b[Ai\x1b[201~\x1b[I\x1b[M !!\x1bOB\x1b[<0;3;4M\x1bs"
                         "\x1b\x1b[O\x1b"),
            want);
}

// Inside a paste every byte is text: nothing is a key or a sequence but
// the end mark.
const std::vector<Case> kPasteCases = {
    {"letter", "ab", false, K, 1, Chr('a')},
    {"end mark", "\x1b[201~x", false, K, 6, Ext(console::PasteEndScan)},
    {"esc is text", "\x1bs", false, K, 1, Chr(27)},
    {"a cursor key's bytes are text", "\x1b[B", false, K, 1, Chr(27)},
    {"a start mark is text", "\x1b[200~", false, K, 1, Chr(27)},
    {"part of the end mark waits", "\x1b[20", false, N, 0, None},
    {"a lone esc waits", "\x1b", false, N, 0, None},
    {"part of the end mark given up", "\x1b[20", true, K, 1, Chr(27)},
    {"a lone esc at the end", "\x1b", true, K, 1, Chr(27)},
    {"cr as it is", "\r", false, K, 1, Chr(13)},
    {"lf as it is", "\n", false, K, 1, Chr(10)},
    {"tab", "\t", false, K, 1, Chr(9)},
    {"del as it is", "\x7f", false, K, 1, Chr(127)},
    {"backspace", "\x08", false, K, 1, Chr(8)},
    {"ctrl-l is no repaint", "\x0c", false, K, 1, Chr(12)},
    {"nul", std::string(1, '\0'), false, D, 1, None},
    {"e acute", "\xc3\xa9", false, K, 2, Chr(130)},
    {"utf-8 part waits", "\xc3", false, N, 0, None},
    {"euro dropped without a bell", "\xe2\x82\xac", false, D, 3, None},
    {"alpha dropped without a bell", "\xce\xb1", false, D, 2, None},
    {"c1 control", "\xc2\x85", false, D, 2, None},
};

// A second fixture type, needed because an instantiation applies to a whole suite: these rows must
// go to DecodePasted, which reads the same bytes differently.
class PasteDecoding : public testing::TestWithParam<Case> {};

// The paste counterpart of the test above; "\x1bs" is Alt-S there and the character 27 here, with
// the s left over.
TEST_P(PasteDecoding, GivesTheEvent) {
  ExpectCase(DecodePasted(GetParam().bytes, GetParam().expired, true), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Paste, PasteDecoding, testing::ValuesIn(kPasteCases), CaseName);

// A plain TEST may share the fixture's name, since the table's suite is registered with its
// prefix, as Paste/PasteDecoding.
TEST(PasteDecoding, Latin1BytesThroughTheCodePage) {
  EXPECT_EQ(DecodePasted("\xe9", false, false).key.ch, 130);
  // The same byte typed gives DropBell; in a paste it is dropped silently.
  EXPECT_EQ(DecodePasted("\xa4", false, false).event, KeyEvent::Drop);
}

// A key's bytes may come apart anywhere on their way. Until the wait runs
// out no front part of a sequence decides anything, and a decision taken
// within the wait is the one taken after it.
void ExpectNoEarlyDecision(const std::vector<Case>& cases,
                           Decoded (*decode)(std::string_view, bool, bool)) {
  // A row written with expired false that yields a decision is thus held to more than its own line
  // says: its front parts must wait, and its result must be the same with expired true. Keep this
  // in mind when adding rows.
  for (const Case& c : cases) {
    // Rows marked expired may depend on the wait being over, as "\x1bO" does, and NeedMore rows
    // have no decision to compare.
    if (c.expired || c.event == N) continue;
    SCOPED_TRACE(c.what);
    // Goes up to c.used, not to the end of the bytes, because what follows belongs to the next
    // event. For "\x1b[A" the parts are 1 and 2 bytes long; an event of one byte has none.
    for (size_t part = 1; part < c.used; ++part)
      EXPECT_EQ(decode(c.bytes.substr(0, part), false, true).event, N) << part;
    // Now the full bytes with the wait over, against the result expected within it.
    ExpectCase(decode(c.bytes, true, true), c);
  }
}

// Both decoders have the same signature, so one helper takes either as a function pointer.
TEST(Decoding, APartOfASequenceNeverDecides) {
  ExpectNoEarlyDecision(kUtf8Cases, DecodeKey);
  ExpectNoEarlyDecision(kPasteCases, DecodePasted);
}

// Terminals report presses only: the counter makes a second press on the
// same cell soon after the first a double click.
TEST(ClickCounter, TellsDoubleClicksByCellAndTime) {
  // Neighbouring cells in one row: the column alone has to be enough to tell two presses apart.
  const KeyStroke at_5_3 = Mouse(console::ClickScan, 5, 3),
                  at_6_3 = Mouse(console::ClickScan, 6, 3);
  const struct {
    const char* what;
    std::vector<std::pair<KeyStroke, int64_t>> presses;  // and their times in ms
    // The scan code expected for each press, in order and equally many.
    std::vector<uint8_t> want;
  } cases[] = {
      {"two quick presses",
       {{at_5_3, 1000}, {at_5_3, 1200}},
       {console::ClickScan, console::DoubleClickScan}},
      {"at the limit",
       {{at_5_3, 0}, {at_5_3, ClickCounter::DoubleClickMs}},
       {console::ClickScan, console::DoubleClickScan}},
      {"too slow",
       {{at_5_3, 0}, {at_5_3, ClickCounter::DoubleClickMs + 1}},
       {console::ClickScan, console::ClickScan}},
      {"another cell", {{at_5_3, 0}, {at_6_3, 100}}, {console::ClickScan, console::ClickScan}},
      {"a third press starts afresh",
       {{at_5_3, 0}, {at_5_3, 100}, {at_5_3, 200}, {at_5_3, 300}},
       {console::ClickScan, console::DoubleClickScan, console::ClickScan,
        console::DoubleClickScan}},
      {"a clock that went back",
       {{at_5_3, 500}, {at_5_3, 100}},
       {console::ClickScan, console::ClickScan}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter remembers the press before, so each case needs a fresh one. The limit itself
    // still counts as a double click and one millisecond more does not. A double click also ends
    // the pair: presses at 0, 100, 200 and 300 give click, double, click, double. A press timed
    // before the last one, 100 after 500, is a single click.
    ClickCounter counter;
    std::vector<uint8_t> got;
    for (const auto& [press, ms] : c.presses) {
      const KeyStroke k = counter.Classify(press, ms);
      // Classify may change the scan code but has to keep the cell, which tells the receiver where
      // the click was.
      EXPECT_EQ(k.col, press.col);
      EXPECT_EQ(k.row, press.row);
      got.push_back(k.scan);
    }
    EXPECT_EQ(got, c.want);
  }
  // Keys and the wheel pass unchanged and leave a pending click as it was.
  ClickCounter counter;
  // One counter is used from here to the end, so the order of the calls matters: the press at 0
  // stays pending through the key at 50 and the wheel at 60.
  counter.Classify(at_5_3, 0);
  // Whole strokes are compared, so nothing in the key may change on its way through.
  EXPECT_EQ(counter.Classify(Ext(console::Down), 50), Ext(console::Down));
  // The wheel turns on the very cell that was pressed, so sharing the cell is not enough to make a
  // double click or to end the pending one.
  EXPECT_EQ(counter.Classify(Mouse(console::WheelUpScan, 5, 3), 60),
            Mouse(console::WheelUpScan, 5, 3));
  // 100 ms after the first press, counted from that press and not from the events between.
  EXPECT_EQ(counter.Classify(at_5_3, 100).scan, console::DoubleClickScan);
}

}  // namespace
}  // namespace xov::platform

namespace xov::platform {
namespace {

// A character the code page lacks is a key when the index is shown in
// another encoding; one it has comes with its Unicode value as well.
TEST(ViewDecoding, KeepsCharactersForTheIndexsEncoding) {
  using console::Encoding;
  // Hides the table type of the same name inside this test. Here the input is an event already
  // decoded, not bytes.
  struct Case {
    const char* what;
    // The decoder does not know the view: it runs first, and ForView then adapts its result. The
    // same euro becomes a key for Utf8 and Latin1 and stays DropBell for Cp437.
    Decoded d;
    Encoding view;
    KeyEvent event;
    // 0 for a character the code page has no byte for. Such a stroke has scan 0 as well, so its
    // text alone says what was typed.
    uint8_t ch;
    // The Unicode value, set beside the byte where both exist: é has 130 and U+00E9. ASCII leaves
    // it 0.
    char32_t text;
  } cases[] = {
      {"euro in UTF-8", DecodeKey("\xe2\x82\xac", false, true), Encoding::Utf8, KeyEvent::Key, 0,
       U'\u20ac'},
      {"euro in Latin-1", DecodeKey("\xe2\x82\xac", false, true), Encoding::Latin1, KeyEvent::Key,
       0, U'\u20ac'},
      {"euro in code page 437 rings", DecodeKey("\xe2\x82\xac", false, true), Encoding::Cp437,
       KeyEvent::DropBell, 0, 0},
      {"e acute keeps its byte", DecodeKey("\xc3\xa9", false, true), Encoding::Utf8, KeyEvent::Key,
       130, U'\u00e9'},
      {"pasted CJK in UTF-8", DecodePasted("\xe6\x97\xa5", false, true), Encoding::Utf8,
       KeyEvent::Key, 0, U'\u65e5'},
      {"pasted CJK in code page 437 is left out", DecodePasted("\xe6\x97\xa5", false, true),
       Encoding::Cp437, KeyEvent::Drop, 0, 0},
      {"a C1 control stays dropped", DecodeKey("\xc2\x85", false, true), Encoding::Utf8,
       KeyEvent::Drop, 0, 0},
      {"ASCII as always", DecodeKey("a", false, true), Encoding::Utf8, KeyEvent::Key, 'a', 0},
  };
  for (const Case& c : cases) {
    const Decoded d = ForView(c.d, c.view);
    EXPECT_EQ(d.event, c.event) << c.what;
    // Adapting an event must not change its length, since the caller removes that many bytes from
    // its input whatever the view.
    EXPECT_EQ(d.used, c.d.used) << c.what;
    // For dropped events the stroke is not checked, so the zeros in those rows are mere filling.
    if (d.event != KeyEvent::Key) continue;
    EXPECT_EQ(d.key.ch, c.ch) << c.what;
    // A scan code here would turn the character into an extended key, as ch may be 0.
    EXPECT_EQ(d.key.scan, 0) << c.what;
    EXPECT_EQ(d.key.text, c.text) << c.what;
  }
}

}  // namespace
}  // namespace xov::platform
