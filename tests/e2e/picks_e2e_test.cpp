// Picks and the mouse end to end: Insert picks and takes back, Delete takes
// out, FILES.GET's bytes after each; the wheel and a click move the bar.
#include <gtest/gtest.h>

#include <string>

#include "harness/expect_restored.h"
#include "harness/pty_session.h"
#include "harness/xov_launcher.h"

namespace xov::e2e {
namespace {

using namespace xov::e2e::keys;

constexpr const char* kInsert = "\x1b[2~";
constexpr const char* kDelete = "\x1b[3~";

std::string SixFiles() {
  std::string index;
  for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip", "f.zip"})
    index += IndexFile(name, 2048, std::string("file ") + name);
  return index + "\r\n";
}

TEST(Picks, InsertInsertDeleteLeaveTheFileAsTheyShould) {
  TempDir cwd;
  WriteWhole(cwd.File("00index.txt"), SixFiles());
  const std::string sf = cwd.File("FILES.GET");
  const std::string before = "other.org:\r\n" + EntryLine("/x/a.zip", "theirs") + "my notes\r\n";
  WriteWhole(sf, before);
  PtySession s(XovIn(cwd, {"-ftp.example.org:/pub"}));
  ASSERT_TRUE(WaitBrowsing(s));
  const std::string header = "ftp.example.org:\r\n";
  const std::string a = EntryLine("/pub/a.zip", "file a.zip");
  const std::string b = EntryLine("/pub/b.zip", "file b.zip");
  auto file_is = [&](const std::string& want) {
    return s.WaitUntil([&] { return ReadWhole(sf) == want; }, 10000);
  };
  s.Send(kInsert);
  EXPECT_TRUE(file_is(before + header + a)) << "Insert picks a.zip";
  EXPECT_TRUE(WaitPos(s, "2/6"));
  s.Send(kInsert);
  EXPECT_TRUE(file_is(before + header + a + b)) << "Insert picks b.zip";
  EXPECT_TRUE(WaitPos(s, "3/6"));
  s.Send(kUp);
  ASSERT_TRUE(WaitPos(s, "2/6"));
  s.Send(kDelete);
  EXPECT_TRUE(file_is(before + header + a)) << "Delete takes b.zip out";
  s.Send(kInsert);  // on b.zip again: picked anew
  EXPECT_TRUE(file_is(before + header + a + b));
  s.Send(kUp);
  s.Send(kUp);
  ASSERT_TRUE(WaitPos(s, "1/6"));
  s.Send(kInsert);  // on a.zip, picked: taken back
  EXPECT_TRUE(file_is(before + header + b));
  EXPECT_TRUE(WaitPos(s, "2/6"));
  QuitNormally(s);
  EXPECT_EQ(ReadWhole(sf), before + header + b);
}

// The pick list in the real program: the picks of FILES.GET for this
// server, with their total; Delete there takes one out of the file.
TEST(Picks, ThePickListShowsAndUnpicks) {
  TempDir cwd;
  WriteWhole(cwd.File("00index.txt"), SixFiles());
  const std::string sf = cwd.File("FILES.GET");
  const std::string header = "ftp.example.org:\r\n";
  const std::string c = EntryLine("/pub/c.zip", "file c.zip");
  const std::string e = EntryLine("/pub/e.zip", "file e.zip");
  WriteWhole(sf, header + c + e);
  PtySession s(XovIn(cwd, {"-ftp.example.org:/pub"}));
  ASSERT_TRUE(WaitBrowsing(s));
  s.Send("\x1bp");  // Alt-P
  EXPECT_TRUE(s.WaitForText("2 picks, 4.0 KB")) << s.ScreenText();
  EXPECT_NE(s.RowText(2).find("/pub/c.zip"), std::string::npos);
  s.Send(kDelete);
  EXPECT_TRUE(s.WaitUntil([&] { return ReadWhole(sf) == header + e; }, 10000));
  EXPECT_TRUE(s.WaitForText("1 pick, 2.0 KB")) << s.ScreenText();
  s.Send(kEsc);
  EXPECT_TRUE(s.WaitUntil([&] { return s.RowText(1).find("a.zip") == 0; }, 5000)) << s.ScreenText();
  QuitNormally(s);
}

TEST(Picks, TheWheelAndAClickMoveTheBar) {
  TempDir cwd;
  WriteWhole(cwd.File("00index.txt"), SixFiles());
  PtySession s(XovIn(cwd, {}));
  ASSERT_TRUE(WaitBrowsing(s));
  EXPECT_NE(s.Output().find("\x1b[?1006h"), std::string::npos) << "mouse reporting asked for";
  s.Send("\x1b[<65;10;3M");  // wheel down
  EXPECT_TRUE(WaitPos(s, "4/6"));
  EXPECT_EQ(BarRow(s), 4);
  s.Send("\x1b[<64;10;3M");  // wheel up
  EXPECT_TRUE(WaitPos(s, "1/6"));
  s.Send("\x1b[<0;10;5M\x1b[<0;10;5m");  // a click on row 5 and its release
  EXPECT_TRUE(WaitPos(s, "5/6"));
  EXPECT_EQ(BarRow(s), 5);
  s.Send("\x1b[<0;10;25M");  // on the status line: nothing
  s.Send(kUp);
  EXPECT_TRUE(WaitPos(s, "4/6"));
  QuitNormally(s);
  ExpectRestored(s);
}

}  // namespace
}  // namespace xov::e2e
