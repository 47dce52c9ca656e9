// The fetcher's command line: what each option sets, and every form that
// must be refused as a usage error.
#include "fetch/command_line.h"

#include <gtest/gtest.h>

namespace xov::fetch {
namespace {

// Runs argument lists through ParseCommandLine, which answers with a variant of FetchOptions or
// UsageError. Lists that should be accepted go through Parsed: on a usage error it records a test
// failure with the message and hands back default options, so the calling test goes on to its own
// checks. Lists that should be refused call ParseCommandLine directly and look at the UsageError.
// The lists hold no program name, so an empty one stands for a call without parameters.
FetchOptions Parsed(const std::vector<std::string>& args) {
  auto r = ParseCommandLine(args);
  if (auto* e = std::get_if<UsageError>(&r)) ADD_FAILURE() << "usage error: " << e->message;
  return std::get_if<FetchOptions>(&r) ? std::get<FetchOptions>(r) : FetchOptions{};
}

TEST(FetchCommandLine, DefaultsWithoutParameters) {
  FetchOptions o = Parsed({});
  EXPECT_EQ(o.selection, "FILES.GET");
  EXPECT_EQ(o.out_dir, ".");
  // out_dir reads "." here, so a separate flag is needed to tell the default from a directory
  // given with -o.
  EXPECT_FALSE(o.out_dir_given);
  EXPECT_EQ(o.parallel, 4);
  EXPECT_FALSE(o.dry_run);
  EXPECT_TRUE(o.mirrors.empty());
  EXPECT_TRUE(o.index_url.empty());
}

TEST(FetchCommandLine, EveryOptionTogether) {
  // -m may be repeated, and a server name may hold blanks because it ends only at the "=". 16 is
  // the highest -j taken; 17 is refused below.
  FetchOptions o = Parsed({"-o", "dl", "-m", "ftp.example.org=http://mirror:8080/x", "-m",
                           "Unspecified FTP server=ftp://h/pub", "-j", "16", "-n", "picks.get"});
  EXPECT_EQ(o.out_dir, "dl");
  EXPECT_TRUE(o.out_dir_given);
  EXPECT_EQ(o.selection, "picks.get");
  EXPECT_EQ(o.parallel, 16);
  EXPECT_TRUE(o.dry_run);
  ASSERT_EQ(o.mirrors.size(), 2u);
  EXPECT_EQ(o.mirrors.at("ftp.example.org"), "http://mirror:8080/x");
  EXPECT_EQ(o.mirrors.at("Unspecified FTP server"), "ftp://h/pub");
}

TEST(FetchCommandLine, MirrorUrlKeepsEverythingAfterTheFirstEquals) {
  FetchOptions o = Parsed({"-m", "h=https://m/get/a=b"});
  EXPECT_EQ(o.mirrors.at("h"), "https://m/get/a=b");
}

TEST(FetchCommandLine, HelpWinsOverTheRest) {
  EXPECT_TRUE(Parsed({"-h"}).help);
  EXPECT_TRUE(Parsed({"-j", "3", "--help", "-z"}).help);
}

TEST(FetchCommandLine, IndexTakesOnlyTheOutputDirectory) {
  FetchOptions o = Parsed({"--index", "ftp://ftp.example.org/pub/00index.txt", "-o", "d"});
  EXPECT_EQ(o.index_url, "ftp://ftp.example.org/pub/00index.txt");
  EXPECT_EQ(o.out_dir, "d");
}

TEST(FetchCommandLine, UsageErrors) {
  // -j takes a whole number from 1 to 16, so 0, 17, -1 and the trailing text of 4x are refused. An
  // --index URL needs a scheme and a file name at its end, and goes with neither -n, -j nor a pick
  // list.
  const std::vector<std::vector<std::string>> bad = {
      {"-o"},
      {"-o", ""},
      {"-m"},
      {"-m", "nourl"},
      {"-m", "=ftp://h"},
      {"-m", "h=file:///etc"},
      {"-m", "h=ftp://"},
      {"-m", "h=host.org"},
      // The entry's path goes after the URL: nothing there may turn it into
      // a query or a fragment, nor hide blanks or control bytes.
      {"-m", "h=http://h/cgi?file="},
      {"-m", "h=ftp://h/pub#"},
      {"-m", "h=ftp://h/my pub"},
      {"-m", "h=ftp://h/pub\x01"},
      {"-m", "h=ftp://h\r\n/pub"},
      {"-j"},
      {"-j", "0"},
      {"-j", "17"},
      {"-j", "4x"},
      {"-j", "-1"},
      {"-x"},
      {"a.get", "b.get"},
      {"--index"},
      {"--index", "ftp.example.org/00index.txt"},
      {"--index", "ftp://h/pub/"},
      {"--index", "ftp://h"},
      {"--index", "ftp://h/00index.txt", "-n"},
      {"--index", "ftp://h/00index.txt", "-j", "2"},
      {"--index", "ftp://h/00index.txt", "FILES.GET"},
  };
  for (const auto& args : bad) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "]";
    auto r = ParseCommandLine(args);
    // ASSERT leaves the test here if a form was accepted, since std::get on the next line would
    // throw. The brackets in shown make an empty argument visible as [].
    ASSERT_TRUE(std::holds_alternative<UsageError>(r)) << shown;
    EXPECT_FALSE(std::get<UsageError>(r).message.empty()) << shown;
  }
}

TEST(FetchCommandLine, HelpTextShowsEveryForm) {
  std::string text = HelpText();
  for (const char* s : {"xov-get [-o DIR] [-m SERVER=URL]... [-j N] [-n] [FILES.GET]",
                        "xov-get --index URL [-o DIR]", "xov-get -h"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

}  // namespace
}  // namespace xov::fetch

namespace xov::fetch {
namespace {

TEST(FetchCommandLine, VersionNamesTheProgramAndItsVersion) {
  EXPECT_TRUE(Parsed({"--version"}).version);
  EXPECT_FALSE(Parsed({}).version);
  EXPECT_EQ(VersionText().rfind("xov-get ", 0), 0u);
  EXPECT_NE(VersionText().find_first_of("0123456789"), std::string::npos) << VersionText();
}

// A mirror URL given wrong is echoed with its password masked.
TEST(FetchCommandLine, UsageErrorOfAMirrorMasksItsPassword) {
  const std::vector<std::vector<std::string>> cases = {
      {"-m", "ftp://bob:s3cret@host/pub"},
      {"-m", "ftp://bob:s3cret@host=no-url"},
      {"-m", "=ftp://bob:s3cret@host/pub"},
  };
  for (const auto& args : cases) {
    auto r = ParseCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(r)) << args[1];
    const std::string& m = std::get<UsageError>(r).message;
    EXPECT_EQ(m.find("s3cret"), std::string::npos) << m;
  }
  auto r = ParseCommandLine({"-m", "ftp://bob:s3cret@host/pub"});
  EXPECT_EQ(std::get<UsageError>(r).message, "-m needs SERVER=URL, not \"ftp://bob:***@host/pub\"");
}

}  // namespace
}  // namespace xov::fetch
