// Keys as terminals send them, read through the real terminal platform by
// the key-code program: each terminal's forms, Esc against Alt, reports
// that must vanish, typed characters beyond ASCII, KeyPressed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness/pty_session.h"

namespace xov::e2e {
namespace {

// The key-code program under a terminal type, ready for keys.
class KeyCodes {
 public:
  explicit KeyCodes(const std::string& term,
                    std::vector<std::pair<std::string, std::string>> env = {})
      : session_(PtyOptions{{BuiltProgram("e2e_keycodes")}, term, 80, 25, "", std::move(env)}) {
    EXPECT_TRUE(session_.WaitForText("keys=0 ")) << session_.ScreenText();
  }

  // Sends bytes and returns the codes of the keystrokes they gave, once the
  // program has read `keys` of them (and shown them).
  std::string Type(const std::string& bytes, int keys) {
    session_.Send(bytes);
    total_ += keys;
    std::string want = "<" + std::to_string(total_) + ">";
    EXPECT_TRUE(session_.WaitUntil([&] { return Rows().find(want) != std::string::npos; }))
        << "after " << bytes.size() << " bytes:\n"
        << session_.ScreenText();
    std::string log = Log();
    std::string fresh = log.substr(seen_ < log.size() ? seen_ : log.size());
    seen_ = log.size();
    while (!fresh.empty() && fresh.back() == ' ') fresh.pop_back();
    return fresh;
  }

  // Rows 2 on, joined: the codes so far and the count after them.
  std::string Rows() {
    std::string text;
    for (int row = 2; row <= session_.Rows(); ++row) text += session_.RowText(row);
    return text;
  }
  std::string Log() {
    std::string text = Rows();
    return text.substr(0, text.rfind('<'));
  }

  PtySession& session() { return session_; }

 private:
  PtySession session_;
  int total_ = 0;
  size_t seen_ = 0;
};

struct KeyCase {
  std::string bytes;
  std::string codes;
};

struct TerminalKeys {
  std::string term;
  std::vector<KeyCase> keys;
};

// screen and tmux send the same forms.
const std::vector<KeyCase> kScreenKeys = {
    {"\x1bOA", "0,72"},  {"\x1bOB", "0,80"},  {"\x1b[5~", "0,73"}, {"\x1b[6~", "0,81"},
    {"\x1b[1~", "0,71"}, {"\x1b[4~", "0,79"}, {"\x1b[3~", "0,83"}, {"\x1bOP", "0,59"},
    {"\x7f", "8"},       {"\r", "13"}};

std::vector<KeyCase> With(std::vector<KeyCase> keys, const std::vector<KeyCase>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// What each terminal sends for the keys the browser knows, in the modes
// curses sets (application cursor keys where the terminal has them) and in
// the normal modes.
const std::vector<TerminalKeys> kTerminals = {
    {"xterm-256color",
     {{"\x1bOA", "0,72"},    {"\x1b[A", "0,72"},    {"\x1bOB", "0,80"},  {"\x1b[B", "0,80"},
      {"\x1b[5~", "0,73"},   {"\x1b[6~", "0,81"},   {"\x1bOH", "0,71"},  {"\x1b[H", "0,71"},
      {"\x1bOF", "0,79"},    {"\x1b[F", "0,79"},    {"\x1b[3~", "0,83"}, {"\x1bOP", "0,59"},
      {"\x1b[1;5A", "0,72"}, {"\x1b[1;2F", "0,79"}, {"\x7f", "8"},       {"\x08", "8"},
      {"\r", "13"},          {"\x1bOM", "13"},      {"a", "97"},         {"?", "63"}}},
    {"screen-256color", kScreenKeys},
    {"tmux-256color", With(kScreenKeys, {{"\x1b[1;5B", "0,80"}})},
    {"rxvt-unicode-256color",
     {{"\x1bOA", "0,72"},  {"\x1b[A", "0,72"},  {"\x1b[a", "0,72"},   {"\x1b[B", "0,80"},
      {"\x1b[5~", "0,73"}, {"\x1b[6~", "0,81"}, {"\x1b[7~", "0,71"},  {"\x1b[8~", "0,79"},
      {"\x1b[7^", "0,71"}, {"\x1b[3~", "0,83"}, {"\x1b[11~", "0,59"}, {"\x1bOx", "0,72"},
      {"\x1bOr", "0,80"},  {"\x1bOy", "0,73"},  {"\x1bOs", "0,81"},   {"\x1bOw", "0,71"},
      {"\x1bOq", "0,79"},  {"\x7f", "8"},       {"\x08", "8"},        {"\r", "13"},
      {"\x1bOM", "13"}}},
    {"linux",
     {{"\x1b[A", "0,72"},
      {"\x1b[B", "0,80"},
      {"\x1b[5~", "0,73"},
      {"\x1b[6~", "0,81"},
      {"\x1b[1~", "0,71"},
      {"\x1b[4~", "0,79"},
      {"\x1b[3~", "0,83"},
      {"\x1b[[A", "0,59"},
      {"\x7f", "8"},
      {"\r", "13"},
      {"\n", "13"}}},
};

class TerminalKeyTable : public testing::TestWithParam<TerminalKeys> {};

TEST_P(TerminalKeyTable, EachKeyGivesItsCodes) {
  KeyCodes program(GetParam().term);
  for (const KeyCase& key : GetParam().keys) {
    SCOPED_TRACE(testing::PrintToString(key.bytes));
    EXPECT_EQ(program.Type(key.bytes, 1), key.codes);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeyTable, testing::ValuesIn(kTerminals),
                         [](const testing::TestParamInfo<TerminalKeys>& info) {
                           return TermTestName(info.param.term);
                         });

// Bytes that come apart in transit still make one key.
TEST(Keys, SequenceSplitAcrossReads) {
  KeyCodes program("xterm-256color");
  program.session().Send("\x1b[");
  program.session().WaitSettled(5, 100);
  program.session().Send("6");
  EXPECT_EQ(program.Type("~", 1), "0,81");
}

// A key's bytes split anywhere while the program is busy ('b'): the first
// part is read with the 'b', the rest arrives before the program looks
// again, long after the escape wait. Still one key, never Esc and letters.
TEST(Keys, SequenceSplitAtEveryByteWhileBusy) {
  KeyCodes program("xterm-256color");
  const KeyCase keys[] = {{"\x1b[B", "0,80"},    {"\x1b[6~", "0,81"}, {"\x1bOP", "0,59"},
                          {"\x1b[1;5A", "0,72"}, {"\x1bs", "0,31"},   {"\xe2\x94\x82", "179"}};
  for (const KeyCase& key : keys) {
    for (size_t split = 1; split < key.bytes.size(); ++split) {
      SCOPED_TRACE(testing::PrintToString(key.bytes) + " split at " + std::to_string(split));
      program.session().Send("b" + key.bytes.substr(0, split));
      program.session().WaitSettled(60, 200);
      EXPECT_EQ(program.Type(key.bytes.substr(split), 2), "98 " + key.codes);
    }
  }
  // With nothing behind it, an Esc read before the busy spell is Esc.
  program.session().Send("b\x1b");
  EXPECT_EQ(program.Type("", 2), "98 27");
}

TEST(Keys, EscAloneAgainstAltLetter) {
  KeyCodes program("xterm-256color");
  EXPECT_EQ(program.Type("\x1bs", 1), "0,31");
  EXPECT_EQ(program.Type("\x1bS", 1), "0,31");
  EXPECT_EQ(program.Type("\x1b"
                         "a\x1b"
                         "f\x1bh",
                         3),
            "0,30 0,33 0,35");
  // Esc, a pause longer than the wait, then the letter: two keys.
  EXPECT_EQ(program.Type("\x1b", 1), "27");
  EXPECT_EQ(program.Type("s", 1), "115");
}

// Without ESCDELAY the wait is about 100 ms: an Alt key sent as Esc and a
// letter a little apart, as over a slow link, stays one key.
TEST(Keys, TheDefaultWaitKeepsASlowAltKeyWhole) {
  KeyCodes program("xterm-256color");
  program.session().Send("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // more than the old 25 ms
  EXPECT_EQ(program.Type("s", 1), "0,31");
}

TEST(Keys, UsersEscDelayIsTheWait) {
  KeyCodes program("xterm-256color", {{"ESCDELAY", "1000"}});
  program.session().Send("\x1b");
  program.session().WaitSettled(150, 2000);
  EXPECT_EQ(program.Type("s", 1), "0,31");
}

// Mouse reports, focus events and a paste's end without its start are
// swallowed whole: none of them may read as Esc, which would quit the
// browser.
TEST(Keys, UnknownSequencesNeverGiveEsc) {
  KeyCodes program("xterm-256color");
  const char* reports[] = {"\x1b[M !!",  "\x1b[<0;10;5m", "\x1b[<2;10;5M",         "\x1b[I",
                           "\x1b[O",     "\x1b[201~",     "\x1b]11;rgb:0/0/0\x07", "\x1b[18~",
                           "\x1b\x1b[A", "\x1b[Z"};
  for (const char* report : reports) {
    SCOPED_TRACE(testing::PrintToString(std::string(report)));
    EXPECT_EQ(program.Type(std::string(report) + "z", 1), "122");
  }
}

// The keys that stand in for Alt keys and the pick keys, and the mouse's
// press and wheel, as the console's pseudo-keys; a second press on the
// same cell at once is a double click.
TEST(Keys, FunctionKeysInsertAndTheMouse) {
  KeyCodes program("xterm-256color");
  EXPECT_EQ(program.Type("\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[20~\x1b[21~\x1b[2~", 7),
            "0,61 0,62 0,63 0,64 0,67 0,68 0,82");
  EXPECT_EQ(program.Type("\x1b[<64;3;4M\x1b[<65;3;4M\x1b[<0;3;4M\x1b[<0;3;4m\x1b[<0;3;4M", 4),
            "0,251 0,250 0,249 0,248");
}

// A bracketed paste: its start and end as the pseudo-keys 0,253 and 0,252,
// the text between them byte by byte, control characters and ESC as they
// are, nothing in it read as a key; a character the code page lacks is
// left out without a bell.
TEST(Keys, BracketedPasteIsTextBetweenItsMarks) {
  KeyCodes program("xterm-256color");
  EXPECT_EQ(program.Type("\x1b[200~a\x1b[B\r\n\t\x7f\xc3\xa9\xe2\x82\xac\x1b[201~", 11),
            "0,253 97 27 91 66 13 10 9 127 130 0,252");
  EXPECT_EQ(program.session().Bells(), 0);
  EXPECT_EQ(program.Type("\x1b[B", 1), "0,80") << "keys are keys again";
  // The end mark split at every byte while the program is busy.
  const std::string paste = "\x1b[200~x\x1b[201~";
  for (size_t split = 1; split < paste.size(); ++split) {
    SCOPED_TRACE("split at " + std::to_string(split));
    program.session().Send("b" + paste.substr(0, split));
    program.session().WaitSettled(60, 200);
    EXPECT_EQ(program.Type(paste.substr(split), 4), "98 0,253 120 0,252");
  }
  // A paste whose end mark never comes ends after a second of silence.
  EXPECT_EQ(program.Type("\x1b[200~a\x1b", 4), "0,253 97 27 0,252");
  EXPECT_EQ(program.Type("\x1bs", 1), "0,31");
}

TEST(Keys, TypedCharactersBeyondAscii) {
  KeyCodes program("xterm-256color");
  EXPECT_EQ(program.Type("\xc3\xa9", 1), "130");              // é
  EXPECT_EQ(program.Type("\xc3\x87\xc3\xbc", 2), "128 129");  // Çü
  EXPECT_EQ(program.session().Bells(), 0);
  // The euro sign has no byte of the code page: dropped, with the bell.
  EXPECT_EQ(program.Type("\xe2\x82\xac"
                         "z",
                         1),
            "122");
  EXPECT_EQ(program.session().Bells(), 1);
  // The glyph of byte 27 typed as text is not Esc.
  EXPECT_EQ(program.Type("\xe2\x86\x90"
                         "z",
                         1),
            "122");
}

TEST(Keys, CtrlLRepaintsAndIsNoKey) {
  KeyCodes program("xterm-256color");
  program.Type("ab", 2);
  std::string top = program.session().RowText(1);
  program.session().WriteToTerminal("\x1b[H\x1b[2Jscribbled over");
  ASSERT_TRUE(program.session().WaitForText("scribbled"));
  EXPECT_EQ(program.Type("\x0c"
                         "z",
                         1),
            "122");
  EXPECT_EQ(program.session().ScreenText().find("scribbled"), std::string::npos);
  EXPECT_NE(program.session().RowText(1).find("keycodes rows=25"), std::string::npos);
}

// KeyPressed is true only for a whole keystroke: 'k' makes the program wait
// 300 ms and then ask.
TEST(Keys, KeyPressedSeesOnlyCompleteKeystrokes) {
  KeyCodes program("xterm-256color");
  EXPECT_EQ(program.Type("k\x1b[A", 2), "107(waiting) 0,72");
  EXPECT_EQ(program.Type("k\x1b[201~", 1), "107(none)");
  EXPECT_EQ(program.Type("k\x1b", 2), "107(waiting) 27");  // the wait is over by then
  EXPECT_EQ(program.Type("k", 1), "107(none)");
}

}  // namespace
}  // namespace xov::e2e
