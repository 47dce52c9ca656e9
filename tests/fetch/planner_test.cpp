// Planning: URLs from headers and -m, the unspecified server, duplicates,
// refused and server-less entries.
#include "fetch/planner.h"

#include <gtest/gtest.h>

#include "fetch/url_text.h"
#include "support/selection_lines.h"

namespace xov::fetch {
namespace {

using test_support::EntryLine;

// Gathers the texts of one kind in plan order, so a test can count and index them whatever other
// kinds the plan holds.
std::vector<std::string> Texts(const Plan& p, ProblemKind kind) {
  std::vector<std::string> out;
  for (const Problem& pr : p.problems)
    if (pr.kind == kind) out.push_back(pr.text);
  return out;
}

TEST(Planner, HeaderHostBecomesAnFtpUrlAndMirrorsReplaceIt) {
  Selection s = ReadSelection("ftp.a.org:\r\n" + EntryLine("/pub/x.zip", "") + "ftp.b.org:\r\n" +
                              EntryLine("/pub/y.zip", ""));
  // The mirror stands in for the whole server part, base path included: its final slash and the
  // entry's leading slash join as one, giving /mirror/pub/y.zip.
  Plan p = MakePlan(s, {{"ftp.b.org", "http://127.0.0.1:8080/mirror/"}});
  ASSERT_EQ(p.jobs.size(), 2u);
  EXPECT_EQ(p.Url(p.jobs[0]), "ftp://ftp.a.org/pub/x.zip");
  // The local path is the listed path without its leading slash and without the host, which is why
  // equal paths on two servers can collide.
  EXPECT_EQ(p.jobs[0].local, "pub/x.zip");
  EXPECT_EQ(p.Url(p.jobs[1]), "http://127.0.0.1:8080/mirror/pub/y.zip");
  EXPECT_TRUE(p.problems.empty());
}

TEST(Planner, MirrorNameMustMatchTheHeaderExactly) {
  Selection s = ReadSelection("ftp.a.org:\r\n" + EntryLine("/x", ""));
  // Two near misses, one differing in case and one keeping the header's colon. If either matched,
  // the URL would lead to another host.
  Plan p = MakePlan(s, {{"FTP.A.ORG", "ftp://elsewhere"}, {"ftp.a.org:", "ftp://other"}});
  ASSERT_EQ(p.jobs.size(), 1u);
  EXPECT_EQ(p.Url(p.jobs[0]), "ftp://ftp.a.org/x");
}

TEST(Planner, UnspecifiedServerNeedsItsMirror) {
  Selection s = ReadSelection("Unspecified FTP server:\r\n" + EntryLine("/pub/x.zip", ""));
  // Without a mirror the entry becomes a NoServer problem instead of a job, and a note gives the
  // option to add, with the header text as the mirror's name.
  Plan without = MakePlan(s, {});
  EXPECT_TRUE(without.jobs.empty());
  auto texts = Texts(without, ProblemKind::NoServer);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("/pub/x.zip"), std::string::npos);
  ASSERT_EQ(without.notes.size(), 1u);
  EXPECT_NE(without.notes[0].find("-m \"Unspecified FTP server=URL\""), std::string::npos);

  Plan with = MakePlan(s, {{"Unspecified FTP server", "ftp://127.0.0.1:2121"}});
  ASSERT_EQ(with.jobs.size(), 1u);
  EXPECT_EQ(with.Url(with.jobs[0]), "ftp://127.0.0.1:2121/pub/x.zip");
  EXPECT_TRUE(with.problems.empty());
  EXPECT_TRUE(with.notes.empty());
}

TEST(Planner, DuplicatesAreFetchedOnce) {
  // Five entries come to two local paths. Under h, the second /a differs in description alone and
  // //a reduces to the same local path "a", so both are dropped without a word; /a under g is
  // dropped with a note.
  Selection s = ReadSelection("h:\r\n" + EntryLine("/a", "one") + EntryLine("/b", "") +
                              EntryLine("/a", "two") + "g:\r\n" + EntryLine("/a", "") + "h:\r\n" +
                              EntryLine("//a", ""));
  Plan p = MakePlan(s, {});
  ASSERT_EQ(p.jobs.size(), 2u);
  EXPECT_EQ(p.jobs[0].local, "a");
  EXPECT_EQ(p.jobs[1].local, "b");
  EXPECT_TRUE(p.problems.empty());
  // The same local path under another server is said, not fetched twice.
  ASSERT_EQ(p.notes.size(), 1u);
  EXPECT_NE(p.notes[0].find("listed under h and g"), std::string::npos) << p.notes[0];
}

TEST(Planner, PickNamedLikeADownloadInProgressIsFetched) {
  // Downloads in progress live under names no pick can have: a pick named
  // NAME.part beside NAME is a file like any other.
  Selection s = ReadSelection("h:\r\n" + EntryLine("/pub/a.part", "") + EntryLine("/pub/a", "") +
                              EntryLine("/pub/b.part", ""));
  Plan p = MakePlan(s, {});
  ASSERT_EQ(p.jobs.size(), 3u);
  EXPECT_EQ(p.jobs[0].local, "pub/a.part");
  EXPECT_EQ(p.jobs[1].local, "pub/a");
  EXPECT_EQ(p.jobs[2].local, "pub/b.part");
  EXPECT_TRUE(p.problems.empty());
}

TEST(Planner, RefusedBeforeHeaderAndUnreadLinesAreProblems) {
  Selection s = ReadSelection(EntryLine("/early.zip", "") + "h:\r\n" + EntryLine("/../up", "") +
                              EntryLine("/ok", "") + "garbage\r\n");
  Plan p = MakePlan(s, {});
  ASSERT_EQ(p.jobs.size(), 1u);
  EXPECT_EQ(p.jobs[0].local, "ok");
  auto refused = Texts(p, ProblemKind::Refused);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], "refused: /../up (line 3): a \"..\" segment");
  auto none = Texts(p, ProblemKind::NoServer);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_NE(none[0].find("/early.zip (line 1)"), std::string::npos);
  ASSERT_EQ(Texts(p, ProblemKind::Unread).size(), 1u);
}

TEST(Planner, HeaderThatIsNoHostNeedsAMirror) {
  Selection s = ReadSelection("my files:\r\n" + EntryLine("/a", ""));
  Plan p = MakePlan(s, {});
  EXPECT_TRUE(p.jobs.empty());
  ASSERT_EQ(Texts(p, ProblemKind::NoServer).size(), 1u);
  ASSERT_EQ(p.notes.size(), 1u);
  EXPECT_NE(p.notes[0].find("-m \"my files=URL\""), std::string::npos);
  EXPECT_EQ(MakePlan(s, {{"my files", "ftp://h"}}).jobs.size(), 1u);
}

// Jobs keep no URL, only their server's: a server named again after
// another, in a later part of the file, still gives its own URL.
TEST(Planner, EachJobsUrlIsItsOwnServersWhicheverPartItCameIn) {
  // The cuts fall between a header and its entries: the second part ends with "h:", and /c d,
  // which belongs to it, opens the third.
  const std::string parts[] = {"h:\r\n" + EntryLine("/a", ""),
                               "g:\r\n" + EntryLine("/b", "") + "h:\r\n",
                               EntryLine("/c d", "") + "g:\r\n" + EntryLine("/e", "")};
  const std::map<std::string, std::string> mirrors = {{"g", "http://m:81/g/"}};
  Planner planner(mirrors);
  // One reader serves all the parts because it carries the current header from one Feed to the
  // next; a new reader would see /c d as listed before any header.
  SelectionReader reader;
  for (const std::string& part : parts) {
    // A new Selection for each part, since the planner takes over the previous one.
    Selection s;
    reader.Feed(part, s);
    planner.Add(std::move(s));
  }
  Plan p = planner.Finish();
  std::vector<std::string> urls;
  for (const Job& j : p.jobs) urls.push_back(p.Url(j));
  EXPECT_EQ(urls, (std::vector<std::string>{"ftp://h/a", "http://m:81/g/b", "ftp://h/c%20d",
                                            "http://m:81/g/e"}));
  // A file's own URL (an index asked for) is kept as given.
  p.AddFile("ftp://h/pub/%41%20x.txt", "A x.txt");
  // Encoding this URL again would turn %41 into %2541 and ask for another file. Adding it must
  // also leave the URLs of earlier jobs unchanged.
  EXPECT_EQ(p.Url(p.jobs.back()), "ftp://h/pub/%41%20x.txt");
  EXPECT_EQ(p.Url(p.jobs[0]), "ftp://h/a");
}

TEST(Planner, UrlPathIsEncodedWhereItMustBe) {
  // Left bare, ? and # would begin a query or a fragment, % an escape, and ;type= an FTP transfer
  // type. The slashes stay, as they separate the segments.
  EXPECT_EQ(JoinUrl("ftp://h", "a b/c;type=a/d?e#f%g"), "ftp://h/a%20b/c%3Btype=a/d%3Fe%23f%25g");
  // Both slashes ending the base give way to one, and a byte outside ASCII becomes its two hex
  // digits.
  EXPECT_EQ(JoinUrl("ftp://h/base//", "x/\x80.zip"), "ftp://h/base/x/%80.zip");
  EXPECT_EQ(JoinUrl("http://h:81", "A-z_0.9~!$&'()*+,=:@"), "http://h:81/A-z_0.9~!$&'()*+,=:@");
}

}  // namespace
}  // namespace xov::fetch
