// --index: the local name and the xov command printed for an index URL.
#include "fetch/index_command.h"

#include <gtest/gtest.h>

namespace xov::fetch {
namespace {

// Gives IndexTargetFor an index URL and an output directory, and checks the local name and the xov
// command it returns, or that it returns an IndexUrlError. The output directory appears only in
// the command; the local name stays the bare last segment of the URL.
TEST(IndexCommand, HostWithoutPortAndTheBaseDirectory) {
  struct Case {
    std::string url, out_dir, local, command;
  };
  // User, port and query are dropped: the URL on port 8080 gives ls-lR.txt and -h.org:/a/b. %20 is
  // decoded to a blank, so that argument is quoted for the shell, and a single quote inside one is
  // written as '\''.
  const Case cases[] = {
      {"ftp://ftp.example.org/pub/os2/00index.txt", "", "00index.txt",
       "xov 00index.txt -ftp.example.org:/pub/os2"},
      {"ftp://127.0.0.1:2121/pub/00index.txt", "", "00index.txt",
       "xov 00index.txt -127.0.0.1:/pub"},
      {"http://user:pw@h.org:8080/a/b/ls-lR.txt?x=1", "", "ls-lR.txt", "xov ls-lR.txt -h.org:/a/b"},
      {"ftp://h.org/00index.txt", "", "00index.txt", "xov 00index.txt -h.org:/"},
      {"ftp://h.org/pub/my%20dir/00index.txt", "dl", "00index.txt",
       "xov dl/00index.txt '-h.org:/pub/my dir'"},
      {"ftp://h.org/pub/00index.txt", "it's here", "00index.txt",
       "xov 'it'\\''s here/00index.txt' -h.org:/pub"},
  };
  for (const Case& c : cases) {
    auto r = IndexTargetFor(c.url, c.out_dir);
    ASSERT_TRUE(std::holds_alternative<IndexTarget>(r)) << c.url;
    EXPECT_EQ(std::get<IndexTarget>(r).local, c.local) << c.url;
    EXPECT_EQ(std::get<IndexTarget>(r).xov_command, c.command) << c.url;
  }
}

// xov takes only an index whose own name is 8.3; a longer one, as mirrors
// name their packed listings, gets a short link first, so the line works.
TEST(IndexCommand, ANameXovRefusesGetsAShortLink) {
  struct Case {
    std::string url, out_dir, command;
  };
  const Case cases[] = {
      {"ftp://h.org/pub/ls-lR.txt.gz", "",
       "ln -s ls-lR.txt.gz ls-lR.gz && xov ls-lR.gz -h.org:/pub"},
      {"ftp://h.org/pub/00index.txt.gz", "dl",
       "ln -s 00index.txt.gz dl/00index.gz && xov dl/00index.gz -h.org:/pub"},
      {"ftp://h.org/verylongname.text", "",
       "ln -s verylongname.text verylong.tex && xov verylong.tex -h.org:/"},
      {"ftp://h.org/longlisting", "", "ln -s longlisting longlist && xov longlist -h.org:/"},
      {"ftp://h.org/my%20listing.txt.gz", "",
       "ln -s 'my listing.txt.gz' 'my listi.gz' && xov 'my listi.gz' -h.org:/"},
      {"ftp://h.org/ls-lR.gz", "", "xov ls-lR.gz -h.org:/"},
  };
  for (const Case& c : cases) {
    auto r = IndexTargetFor(c.url, c.out_dir);
    ASSERT_TRUE(std::holds_alternative<IndexTarget>(r)) << c.url;
    EXPECT_EQ(std::get<IndexTarget>(r).xov_command, c.command) << c.url;
  }
}

TEST(IndexCommand, LastSegmentMustBeAFileName) {
  // a%2Fb decodes to a/b, a path and not a name. The last URL has a file name but no host.
  for (const char* url : {"ftp://h.org/pub/", "ftp://h.org", "ftp://h.org/pub/..",
                          "ftp://h.org/pub/a%2Fb", "ftp:///00index.txt"})
    EXPECT_TRUE(std::holds_alternative<IndexUrlError>(IndexTargetFor(url, ""))) << url;
}

}  // namespace
}  // namespace xov::fetch

namespace xov::fetch {
namespace {

// A plain xov-get fetches the picks of HOST: from ftp://HOST; any other
// server of the index is printed as the -m that reaches it.
TEST(IndexCommand, FetchCommandWhenThePicksNeedAMirror) {
  struct Case {
    std::string url, fetch;
  };
  const Case cases[] = {
      {"ftp://ftp.example.org/pub/os2/00index.txt", ""},
      {"ftp://ftp.example.org:21/pub/os2/00index.txt", ""},
      {"ftp://127.0.0.1:2121/pub/00index.txt", "xov-get -m 127.0.0.1=ftp://127.0.0.1:2121"},
      {"http://127.0.0.1:8000/pub/os2/00index.txt", "xov-get -m 127.0.0.1=http://127.0.0.1:8000"},
      {"https://h.org/a/00index.txt", "xov-get -m h.org=https://h.org"},
      {"ftp://anna@h.org/a/00index.txt", "xov-get -m h.org=ftp://anna@h.org"},
      {"http://user:pw@h.org:8080/a/b/ls-lR.txt?x=1",
       "xov-get -m 'h.org=http://user:***@h.org:8080'"},
      {"http://[::1]:81/a/00index.txt", "xov-get -m '[::1]=http://[::1]:81'"},
  };
  for (const Case& c : cases) {
    auto r = IndexTargetFor(c.url, "");
    ASSERT_TRUE(std::holds_alternative<IndexTarget>(r)) << c.url;
    EXPECT_EQ(std::get<IndexTarget>(r).fetch_command, c.fetch) << c.url;
  }
}

}  // namespace
}  // namespace xov::fetch
