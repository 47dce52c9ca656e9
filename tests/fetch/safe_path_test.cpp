// Which server paths may become local paths, and why the others are refused.
#include "fetch/safe_path.h"

#include <gtest/gtest.h>

namespace xov::fetch {
namespace {

// Hands server paths to LocalPath, which returns either the relative path to use below the output
// directory or a PathRefusal with its reason. Leading slashes are dropped, and what remains is
// kept byte for byte or refused, never repaired. Dots matter only when they make up a whole
// segment "." or "..", so "a..b" and "..." pass, as do blanks, semicolons and bytes above 127.
TEST(SafePath, AcceptedPathsLoseTheirLeadingSlashes) {
  const std::pair<std::string, std::string> cases[] = {
      {"/pub/os2/utils/zip.zip", "pub/os2/utils/zip.zip"},
      {"//os2/zip.zip", "os2/zip.zip"},  // Xov run with -host:/
      {"pub/a.txt", "pub/a.txt"},
      {"/a..b/...", "a..b/..."},
      {"/pub/na me;1.txt", "pub/na me;1.txt"},
      {"/pub/\x80\xff.txt", "pub/\x80\xff.txt"},
  };
  for (const auto& [server, local] : cases) {
    auto r = LocalPath(server);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << server;
    EXPECT_EQ(std::get<std::string>(r), local);
  }
}

TEST(SafePath, RefusedFormsSayWhy) {
  // The literal after \x01 is split because a hex escape would also swallow the "b", itself a hex
  // digit. The last path gives its length, 8, or the string would end at its zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", "no file name"},
      {"/", "no file name"},
      {"/pub//a", "an empty segment"},
      {"/pub/dir/", "an empty segment"},
      {"/pub/./a", "a \".\" segment"},
      {"/.", "a \".\" segment"},
      {"/pub/../../etc/passwd", "a \"..\" segment"},
      {"/..", "a \"..\" segment"},
      {"/pub/a\\..\\b", "a backslash"},
      {std::string("/pub/a\x01"
                   "b"),
       "a control character (byte 1)"},
      {"/pub/a\tb", "a control character (byte 9)"},
      {"/pub/a\x1f", "a control character (byte 31)"},
      {"/pub/a\x7f", "a control character (byte 127)"},
      {std::string("/pub/a\0b", 8), "a control character (byte 0)"},
  };
  for (const auto& [server, reason] : cases) {
    auto r = LocalPath(server);
    ASSERT_TRUE(std::holds_alternative<PathRefusal>(r)) << server;
    EXPECT_EQ(std::get<PathRefusal>(r).reason, reason) << server;
  }
}

}  // namespace
}  // namespace xov::fetch
