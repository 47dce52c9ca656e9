// A UTF-8 index end to end, padded by characters as editors pad: it loads,
// typed UTF-8 reaches the letter jump and the search prompt (case folded
// beyond ASCII, what code page 437 lacks kept), and a pick from the
// whole-archive search writes the index's own bytes, the description cut to
// 54 characters.
#include <gtest/gtest.h>

#include <string>

#include "harness/pty_session.h"
#include "harness/xov_launcher.h"

namespace xov::e2e {
namespace {

using namespace xov::e2e::keys;

// An entry line padded by characters: the size ends in character column
// 23, the description starts in character column 26.
std::string CharacterPadded(const std::string& name, int name_chars, const std::string& size,
                            const std::string& desc) {
  return name + std::string(static_cast<size_t>(23 - name_chars) - size.size(), ' ') + size + "  " +
         desc + "\n";
}

TEST(Utf8Index, TypedCharactersFindItsWordsAndPicksKeepItsBytes) {
  std::string long_desc = "\xc3\x84rger";  // Ärger
  while (long_desc.size() < 280) long_desc += " und \xc3\xa4rger";
  long_desc += " nadel";
  const std::string index = CharacterPadded("alpha.txt", 9, "1024", "plain") +
                            CharacterPadded(
                                "\xc3\xbc"
                                "ber.txt",
                                8, "5", "first") +
                            CharacterPadded("zeta.txt", 8, "2048",
                                            "Kein \xc3\x9c"
                                            "BER") +
                            CharacterPadded("long.txt", 8, "7", long_desc);
  TempDir dir;
  WriteWhole(dir.File("00index.txt"), index);
  PtySession s(XovIn(dir, {"00index.txt"}));
  ASSERT_TRUE(WaitForStatus(s, "1/4", "Root")) << s.ScreenText();

  s.Send("\xc3\x9c");  // Ü: the letter jump folds it onto ü
  ASSERT_TRUE(WaitForStatus(s, "2/4", "Root")) << s.ScreenText();

  s.Send(
      "\x1bs\xc3\xbc"
      "ber\xe2\x82\xac");  // über€: the euro has no code page byte
  s.Send(kBackspace);      // and goes again as one character
  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "3/4", "Root")) << s.ScreenText();
  EXPECT_EQ(s.Bells(), 0);

  s.Send("\x1bgNADEL");
  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "1/1", "Root")) << s.ScreenText();
  s.Send(kEnter);
  // 54 characters of the description: "Ärger" and "und ärger" repeated.
  std::string cut;
  size_t chars = 0, at = 0;
  for (; at < long_desc.size() && chars < 54; ++chars)
    at += (static_cast<uint8_t>(long_desc[at]) >= 0x80) ? 2 : 1;
  cut = long_desc.substr(0, at);
  const std::string want = kNoServer + EntryLine("/long.txt", cut);
  EXPECT_TRUE(s.WaitUntil([&] { return ReadWhole(dir.File("FILES.GET")) == want; }))
      << *ReadWhole(dir.File("FILES.GET"));
  QuitNormally(s);
}

}  // namespace
}  // namespace xov::e2e
