// Unfinished downloads: their names beside any final name, their records
// read back or refused, and when kept bytes may be continued.
#include "fetch/resume_record.h"

#include <gtest/gtest.h>

#include <variant>

#include "fetch/safe_path.h"

namespace xov::fetch {
namespace {

TEST(ResumeRecord, TemporaryNamesAreNoPickAndFitBesideLongNames) {
  // A plain name, one that looks like a partial download, one of 255 bytes, which fills a name on
  // common file systems, and a temporary name itself. A suffix added to the third would not fit,
  // so the results must stay short whatever the input.
  for (const std::string& name :
       {std::string("a"), std::string("a.part"), std::string(255, 'n'), TempName("a")}) {
    for (const std::string& temp : {TempName(name), RecordName(name)}) {
      // LocalPath must refuse the name: then no listed entry can be saved over another file's
      // unfinished bytes or record.
      EXPECT_TRUE(std::holds_alternative<PathRefusal>(LocalPath(temp))) << temp;
      EXPECT_LE(temp.size(), 40u);
      EXPECT_NE(temp, name);
    }
    EXPECT_NE(TempName(name), RecordName(name));
  }
  EXPECT_NE(TempName("a"), TempName("b"));
  EXPECT_NE(TempName("a"), TempName("a.part"));
}

TEST(ResumeRecord, WrittenRecordReadsBack) {
  // One record is in the HTTP style, with a quoted tag, a date text and -1 for the missing time;
  // the other is in the FTP style, with a time number. Its size of 0 is a real value and must not
  // read back as unknown.
  const ResumeRecord records[] = {
      {"pub/a b.zip",
       "http://h:81/pub/a%20b.zip",
       {"\"x1\"", "Tue, 01 Dec 2026 10:00:00 GMT", -1, 9}},
      {"pub/i.txt", "ftp://h/pub/i.txt", {"", "", 1700000000, 0}},
  };
  for (const ResumeRecord& r : records) {
    auto back = ParseRecord(FormatRecord(r));
    ASSERT_TRUE(back.has_value()) << FormatRecord(r);
    EXPECT_EQ(back->pick, r.pick);
    EXPECT_EQ(back->url, r.url);
    EXPECT_EQ(back->validator, r.validator);
  }
}

TEST(ResumeRecord, RecordKeepsNoPassword) {
  // The password becomes *** while the user name stays, and the masked URL reads back unchanged.
  std::string text = FormatRecord({"a", "ftp://bob:s3cret@h/a", {"", "", 5, 5}});
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  EXPECT_EQ(ParseRecord(text)->url, "ftp://bob:***@h/a");
}

TEST(ResumeRecord, AnythingElseIsNoRecord) {
  const std::string good = FormatRecord({"a", "ftp://h/a", {"", "", 5, 5}});
  // Most of these start from a good record and spoil one thing. A missing final line feed counts
  // as cut short, and a 2 in the first line is refused although the rest is well formed.
  const std::string texts[] = {
      "",
      "junk\n",
      good.substr(0, good.size() - 1),  // cut short
      good + "extra line\n",
      good + "size x\n",
      "xov-get resume 1\nurl ftp://h/a\nsize 5\n",  // no pick
      "xov-get resume 2\npick a\nurl ftp://h/a\nsize 5\n",
  };
  for (const std::string& t : texts) EXPECT_FALSE(ParseRecord(t).has_value()) << t;
}

TEST(ResumeRecord, DecideFromRecordKeptBytesAndServer) {
  const Validator v{"\"e\"", "", -1, 1000};
  const ResumeRecord rec{"pub/a", "http://h/pub/a", v};
  // Each variant departs from v in one respect: changed keeps the size but not the tag, resized
  // keeps the tag but not the size, and unknown has the right size with no tag or time to vouch
  // for it.
  Validator changed = v;
  changed.etag = "\"f\"";
  Validator resized = v;
  resized.size = 999;
  const Validator unknown{"", "", -1, 1000};
  struct Case {
    const char* what;
    std::optional<ResumeRecord> record;
    std::string pick, url;
    int64_t kept;
    Validator server;
    ResumeStep want;
  };
  // With a size of 1000, 400 kept bytes continue, 1000 are complete, and 1001 cannot belong to
  // this file. The later rows keep 400 bytes and break one condition each, which must lead to a
  // restart.
  const Case cases[] = {
      {"same file, some kept", rec, "pub/a", "http://h/pub/a", 400, v, ResumeStep::Continue},
      {"same file, all kept", rec, "pub/a", "http://h/pub/a", 1000, v, ResumeStep::Complete},
      {"kept more than the file", rec, "pub/a", "http://h/pub/a", 1001, v, ResumeStep::Restart},
      {"no record", std::nullopt, "pub/a", "http://h/pub/a", 400, v, ResumeStep::Restart},
      {"another pick's", rec, "pub/b", "http://h/pub/a", 400, v, ResumeStep::Restart},
      {"another server's", rec, "pub/a", "http://g/pub/a", 400, v, ResumeStep::Restart},
      {"file changed", rec, "pub/a", "http://h/pub/a", 400, changed, ResumeStep::Restart},
      {"file resized", rec, "pub/a", "http://h/pub/a", 400, resized, ResumeStep::Restart},
      {"server gives no validator", rec, "pub/a", "http://h/pub/a", 400, unknown,
       ResumeStep::Restart},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideResume(c.record, c.pick, c.url, c.kept, c.server), c.want) << c.what;
}

}  // namespace
}  // namespace xov::fetch
