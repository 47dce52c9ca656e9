// URLs as the fetcher takes and shows them: which server URLs it accepts,
// and the password masked wherever one is shown.
#include "fetch/url_text.h"

#include <gtest/gtest.h>

namespace xov::fetch {
namespace {

// Checks the URL predicates and the password masking against tables of literal inputs; EXPECT_EQ
// lets a failing row be reported, with its URL, while the later rows still run.
TEST(UrlText, ServerAndBaseUrls) {
  struct Case {
    const char* url;
    bool server, base;
  };
  const Case cases[] = {
      {"ftp://h", true, true},
      {"ftp://me:pw@h:2121/pub", true, true},
      {"https://[::1]:8443/x", true, true},
      {"http://h/cgi?f=", true, false},
      {"http://h/x#top", true, false},
      {"ftp://", false, false},
      {"ftp://me@/pub", false, false},
      {"ftp://:21/pub", false, false},
      {"ftp://h/a b", false, false},
      {"ftp://h/a\tb", false, false},
      {"FILE:///etc", false, false},
      {"ftps://h", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsServerUrl(c.url), c.server) << c.url;
    EXPECT_EQ(IsBaseUrl(c.url), c.base) << c.url;
  }
}

TEST(UrlText, PasswordIsMaskedAndNothingElseChanges) {
  // The password runs from the first colon after the user to the last @ before the path, so p:w
  // and p@ss are masked whole; an @ after / or ? marks no password.
  const std::pair<const char*, const char*> cases[] = {
      {"ftp://me:pw@h/pub/a", "ftp://me:***@h/pub/a"},
      {"ftp://me:p:w@h:21/a", "ftp://me:***@h:21/a"},
      {"https://me:p@ss@h/a", "https://me:***@h/a"},
      {"ftp://me@h/a", "ftp://me@h/a"},
      {"http://h/a:b@c", "http://h/a:b@c"},
      {"http://h?u=a:b@c", "http://h?u=a:b@c"},
      {"ftp://h", "ftp://h"},
      {"not a url", "not a url"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(WithoutPassword(url), shown) << url;
}

}  // namespace
}  // namespace xov::fetch
