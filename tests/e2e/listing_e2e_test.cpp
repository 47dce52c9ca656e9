// Listings and compressed files end to end: a gzipped ls -lR browsed, a
// directory entered and a file picked with its exact FILES.GET line; the
// order by date; the window that tells of skipped lines; a cut compressed
// file's one line.
#include <gtest/gtest.h>

#include <string>

#include "harness/expect_restored.h"
#include "harness/pty_session.h"
#include "harness/xov_launcher.h"
#include "support/packers.h"

namespace xov::e2e {
namespace {

using namespace xov::e2e::keys;
using test_support::Pack;
using test_support::Packed;

const std::string kListing =
    "/srv/ftp:\n"
    "total 12\n"
    "drwxr-xr-x  2 ftp ftp       4096 Jan 12  2019 pub\n"
    "-rw-r--r--  1 ftp ftp      10240 Mar  3 13:45 README\n"
    "\n"
    "/srv/ftp/pub:\n"
    "total 8\n"
    "-rw-r--r--  1 ftp ftp 4700000000 Feb  1  2020 disc one of two.iso\n"
    "lrwxrwxrwx  1 ftp ftp         12 Feb  2  2020 latest.iso -> disc one of two.iso\n";

TEST(Listing, AGzippedListingIsBrowsedAndPicked) {
  TempDir dir;
  WriteWhole(dir.File("ls-lR.gz"), Packed(Pack::Gzip, kListing));
  PtySession s(XovIn(dir, {"ls-lR.gz", "-ftp.example.org:/pub/mirror"}));
  ASSERT_TRUE(WaitForStatus(s, "1/2", "Root")) << s.ScreenText();
  EXPECT_EQ(s.RowText(1), DirRow("pub", 0, 2, "Jan 12  2019"));
  EXPECT_EQ(s.RowText(2), FileRow("README", 10, "Mar  3 13:45"));
  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "1/2", "/pub")) << s.ScreenText();
  // 4700000000 bytes are 4589844 KB: past column 23 after this long a
  // name, the row's text moves right.
  EXPECT_EQ(s.RowText(1), Row80("disc one of two.iso 4589844  Feb  1  2020"));
  EXPECT_EQ(s.RowText(2), FileRow("latest.iso", 0, "Feb  2  2020 -> disc one of two.iso"));
  s.Send(kDown);
  ASSERT_TRUE(WaitPos(s, "2/2"));
  s.Send(kEnter);
  s.WaitSettled(300);
  QuitNormally(s);
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")),
            "ftp.example.org:\r\n"
            "/pub/mirror/pub/latest.iso             ;Feb  2  2020 -> disc one of two.iso\r\n");
}

// Only a listing offers its dates as an order: the third Alt-O.
TEST(Listing, TheDatesAreAnOrderOfAListing) {
  TempDir dir;
  WriteWhole(dir.File("ls-lR"), kListing);
  PtySession s(XovIn(dir, {"ls-lR"}));
  ASSERT_TRUE(WaitForStatus(s, "1/2", "Root")) << s.ScreenText();
  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "1/2", "/pub")) << s.ScreenText();
  for (int i = 0; i < 3; ++i) {
    s.Send("\x1bo");
    s.WaitSettled(200);
  }
  EXPECT_NE(s.ScreenText().find("date, newest first"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.RowText(1), FileRow("latest.iso", 0, "Feb  2  2020 -> disc one of two.iso"));
  EXPECT_EQ(s.RowText(2), Row80("disc one of two.iso 4589844  Feb  1  2020"));
  s.Send("x");  // closes the notice
  s.WaitSettled(200);
  QuitNormally(s);
}

TEST(Listing, SkippedLinesAreToldInAWindowAnyKeyCloses) {
  TempDir dir;
  WriteWhole(
      dir.File("ls-lR"),
      kListing + "ls: cannot open directory './secret': Permission denied\n" + "something else\n");
  PtySession s(XovIn(dir, {"ls-lR"}));
  ASSERT_TRUE(s.WaitUntil([&] {
    return s.ScreenText().find("unreadable lines") != std::string::npos;
  })) << s.ScreenText();
  s.WaitSettled();
  EXPECT_NE(s.RowText(11).find("Skipped 2 unreadable lines; the first:"), std::string::npos)
      << s.ScreenText();
  EXPECT_NE(s.RowText(12).find("ls: cannot open directory './secret': Permi"), std::string::npos)
      << s.ScreenText();
  s.Send("x");
  s.WaitSettled(300);
  EXPECT_EQ(s.ScreenText().find("unreadable"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.RowText(2), FileRow("README", 10, "Mar  3 13:45"));
  EXPECT_EQ(StatusPos(s), "1/2");
  QuitNormally(s);
}

// Cut after the terminal is taken: the message lands on the user's screen.
TEST(Listing, ACutCompressedFileEndsInOneLine) {
  TempDir dir;
  std::string big;
  for (int i = 0; i < 200000; ++i)
    big += "-rw-r--r--  1 ftp ftp 1000 Jan 12  2019 file" + std::to_string(i) + "\n";
  const std::string packed = Packed(Pack::Xz, "total 1\n" + big);
  WriteWhole(dir.File("ls-lR.xz"), packed.substr(0, packed.size() * 2 / 3));
  PtySession s(XovIn(dir, {"ls-lR.xz"}));
  EXPECT_EQ(s.WaitExit(), 1);
  ExpectRestored(s);
  EXPECT_EQ(s.RowText(1), Row80("Error: ls-lR.xz: the compressed data ends early"));
  EXPECT_EQ(s.RowText(2), Row80(""));
}

}  // namespace
}  // namespace xov::e2e
