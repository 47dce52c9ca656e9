// HTTP reply heads: which statuses bring the file, which partial replies
// continue kept bytes exactly, which redirects are refused.
#include "fetch/reply_check.h"

#include <gtest/gtest.h>

namespace xov::fetch {
namespace {

TEST(ReplyCheck, OnlyTheFileOrItsRestCount) {
  for (long s : {200L, 206L}) EXPECT_TRUE(StatusBringsFile(s)) << s;
  for (long s : {201L, 203L, 204L, 205L, 300L, 302L, 304L, 404L})
    EXPECT_FALSE(StatusBringsFile(s)) << s;
}

TEST(ReplyCheck, PartialReplyMustContinueAtTheOffsetToTheEnd) {
  struct Case {
    std::string range;
    int64_t length;
    bool ok;
  };
  // Asked: from byte 300 of a file of 1000.
  const Case cases[] = {
      {"bytes 300-999/1000", 700, true},   {"bytes 300-999/1000", -1, true},
      {"BYTES 300-999/1000 ", 700, true},  {"bytes 200-999/1000", 800, false},  // starts elsewhere
      {"bytes 0-999/1000", 1000, false},   // the whole file as a part
      {"bytes */1000", 700, false},        // no range at all
      {"bytes 300-999/*", 700, false},     // total unknown
      {"bytes 300-999/1300", 700, false},  // another file's total
      {"bytes 300-899/1000", 600, false},  // stops short of the end
      {"bytes 300-999/1000", 600, false},  // length does not add up
      {"bytes 300-200/1000", 700, false},  {"items 300-999/1000", 700, false},
      {"bytes 300-999/1000x", 700, false}, {"", -1, false},
  };
  for (const Case& c : cases) {
    std::string fault = PartialReplyFault(c.range, c.length, 300, 1000);
    EXPECT_EQ(fault.empty(), c.ok) << c.range << ": " << fault;
  }
}

TEST(ReplyCheck, RedirectNeverLeavesHttps) {
  struct Case {
    std::string from, location;
    bool ok;
  };
  const Case cases[] = {
      {"https://h/a", "https://m/a", true}, {"https://h/a", "HTTPS://m/a", true},
      {"https://h/a", "/b/a", true},  // relative: the same scheme
      {"https://h/a", "b/a:1", true},       {"https://h/a", "http://m/a", false},
      {"HTTPS://h/a", "Http://m/a", false}, {"https://h/a", "ftp://m/a", false},
      {"http://h/a", "ftp://m/a", true},    {"http://h/a", "https://m/a", true},
  };
  for (const Case& c : cases) {
    std::string fault = RedirectFault(c.from, c.location);
    EXPECT_EQ(fault.empty(), c.ok) << c.from << " -> " << c.location;
  }
  EXPECT_EQ(RedirectFault("https://h/a", "http://m/a"),
            "refused a redirect from https:// to http://, which would bring the file unencrypted");
}

}  // namespace
}  // namespace xov::fetch
