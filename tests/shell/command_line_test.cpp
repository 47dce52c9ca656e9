// The command line: which start values or early end each parameter list
// gives, the usage texts word for word, and the 8.3 base-name check.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace xov::shell {
namespace {

// An empty optional stands for "no early end", so a row's kind equals Accepted exactly when start
// values are expected, and only rows with another kind may be dereferenced.
constexpr std::optional<UsageKind> Accepted = std::nullopt;

// A row that ends early leaves `want` at its default, and the test never reads it there. An
// accepted row fills it in the order IndexName, ServerLine, BaseDir.
struct ParamCase {
  std::vector<std::string> params;
  std::optional<UsageKind> kind;  // usage kind of the early end, or Accepted
  StartValues want = {};
};

// 296 + 4 = 300 characters. It must stay above ParamCases: both are built at start-up in the order
// they are defined, and the table copies this string.
const std::string Long300 = std::string(296, 'n') + ".txt";

// A pair is cut after its first ":", which stays with the server: "-host:/pub:new/x" gives "host:"
// and "/pub:new/x". The host may not be empty, and the first "/" must come after that ":", though
// not directly: "-host:pub/" passes, while "-host:dir" has none and "-ho/st:dir/x" has it too
// early. Whichever half no parameter gives keeps its default, "00index.txt" or "Unspecified FTP
// server:" with an empty directory.
const ParamCase ParamCases[] = {
    {{}, Accepted, {"00index.txt", "Unspecified FTP server:", ""}},
    // Help words, only alone.
    {{"-?"}, UsageKind::Help},
    {{"-h"}, UsageKind::Help},
    {{"-H"}, UsageKind::Help},
    {{"/?"}, UsageKind::Help},
    {{"/h"}, UsageKind::Help},
    {{"/H"}, UsageKind::Help},
    {{"?"}, UsageKind::Help},
    {{"--help"}, UsageKind::Help},
    {{"--help", "a.txt"}, UsageKind::BadHostDir},
    {{"--version", "a.txt"}, UsageKind::BadHostDir},
    {{"/x"}, Accepted, {"/x", "Unspecified FTP server:", ""}},
    {{"??"}, Accepted, {"??", "Unspecified FTP server:", ""}},
    {{"-x"}, UsageKind::BadHostDir},
    {{"-help"}, UsageKind::BadHostDir},
    {{"-?", "a.txt"}, UsageKind::BadHostDir},
    {{"a.txt", "-?"}, UsageKind::BadHostDir},
    {{"?", "a.txt"}, Accepted, {"a.txt", "Unspecified FTP server:", ""}},
    // The count comes before any parameter is looked at.
    {{"a", "b", "c"}, UsageKind::ParamCount},
    {{"-?", "a", "b"}, UsageKind::ParamCount},
    {{"-x", "-y", "-z"}, UsageKind::ParamCount},
    // Invalid pairs.
    {{"-"}, UsageKind::BadHostDir},
    {{"-host"}, UsageKind::BadHostDir},
    {{"-host:"}, UsageKind::BadHostDir},
    {{"-:dir/x"}, UsageKind::BadHostDir},
    {{"-host:dir"}, UsageKind::BadHostDir},
    {{"-ho/st:dir/x"}, UsageKind::BadHostDir},
    {{"-host:/pub", "-x"}, UsageKind::BadHostDir},
    // Valid pairs: only the first ":" and "/" are special.
    {{"-h:/x"}, Accepted, {"00index.txt", "h:", "/x"}},
    {{"-host:/pub/os2"}, Accepted, {"00index.txt", "host:", "/pub/os2"}},
    {{"-host:/pub:new/x"}, Accepted, {"00index.txt", "host:", "/pub:new/x"}},
    {{"-host:pub/"}, Accepted, {"00index.txt", "host:", "pub/"}},
    {{"-ftp.x.org:/"}, Accepted, {"00index.txt", "ftp.x.org:", "/"}},
    // The later of two alike wins; order of name and pair is free.
    {{"a.txt", "b.txt"}, Accepted, {"b.txt", "Unspecified FTP server:", ""}},
    {{"-one:/a", "-two:/b"}, Accepted, {"00index.txt", "two:", "/b"}},
    {{"-one:/a", "x.txt"}, Accepted, {"x.txt", "one:", "/a"}},
    {{"x.txt", "-one:/a"}, Accepted, {"x.txt", "one:", "/a"}},
    // A parameter is one word, blanks included, and is never cut.
    {{"my index.txt"}, Accepted, {"my index.txt", "Unspecified FTP server:", ""}},
    {{Long300}, Accepted, {Long300, "Unspecified FTP server:", ""}},
    {{"-h:/" + std::string(300, 'd')},
     Accepted,
     {"00index.txt", "h:", "/" + std::string(300, 'd')}},
};

TEST(ReadCommandLine, ParameterTable) {
  for (const ParamCase& c : ParamCases) {
    std::string label;
    // Each parameter is cut to 20 characters in the label only, so that a failure in a
    // 300-character row stays readable. The brackets make blanks visible and show where one
    // parameter ends.
    for (const std::string& p : c.params) label += "[" + p.substr(0, 20) + "]";
    SCOPED_TRACE(label);
    const auto got = ReadCommandLine(c.params);
    if (c.kind == Accepted) {
      // This has to stop the test, since std::get below throws when the variant holds the other
      // type. The text after << is fetched only on failure, when there is an early end to show.
      ASSERT_TRUE(std::holds_alternative<StartValues>(got)) << std::get<EarlyEnd>(got).text;
      const StartValues& v = std::get<StartValues>(got);
      EXPECT_EQ(v.IndexName, c.want.IndexName);
      EXPECT_EQ(v.ServerLine, c.want.ServerLine);
      EXPECT_EQ(v.BaseDir, c.want.BaseDir);
    } else {
      ASSERT_TRUE(std::holds_alternative<EarlyEnd>(got));
      // The expected text comes from Usage itself, so this table checks only which kind was
      // chosen. The wording is pinned by the Usage tests below.
      const EarlyEnd want = Usage(*c.kind);
      EXPECT_EQ(std::get<EarlyEnd>(got).text, want.text);
      EXPECT_EQ(std::get<EarlyEnd>(got).exit_code, want.exit_code);
    }
  }
}

// The whole help text, as the user must see it.
const char HelpText[] =
    "\r\n"
    " Xov is used to browse the index files for some internet ftp sites such as\r\n"
    " ftp-os2.nmsu.edu\r\n"
    "\r\n"
    " Syntax:\r\n"
    "   Xov [file] [-host:directory]\r\n"
    "\r\n"
    " file\r\n"
    "   is the name of the index file to browse. If no filename is given,\r\n"
    "   00index.txt is assumed.\r\n"
    "\r\n"
    " -host:dir\r\n"
    "   Host is the name of the FTP server where the index file is from, and dir\r\n"
    "   is the directory on the FTP server that corresponds to the root directory\r\n"
    "   in the index file.\r\n"
    "\r\n"
    " Xov will append the selections you make in the program to a file called\r\n"
    " files.get in the current directory.\r\n";

// The version word counts only when it stands alone; with a second parameter the table above
// expects BadHostDir.
TEST(ReadCommandLine, VersionNamesTheProgramAndEndsWithZero) {
  const auto got = ReadCommandLine({"--version"});
  ASSERT_TRUE(std::holds_alternative<EarlyEnd>(got));
  EXPECT_EQ(std::get<EarlyEnd>(got).text, "Xov v0.9\r\n");
  EXPECT_EQ(std::get<EarlyEnd>(got).exit_code, 0);
}

TEST(Usage, HelpTextAndExitCode) {
  const EarlyEnd help = Usage(UsageKind::Help);
  EXPECT_EQ(help.text, HelpText);
  EXPECT_EQ(help.exit_code, 0);
}

// Kinds 1 to 3 replace the help's lines 2 and 2a by one line of their own.
TEST(Usage, ErrorKindsDifferOnlyInTheirSecondLine) {
  const std::string help = HelpText;
  // The help opens with an empty line, so the first CR LF is found at 0 and `second` is 2, the
  // start of the " Xov is used" line.
  const size_t second = help.find("\r\n") + 2;
  // The inner find ends the " Xov is used" line and the outer one the example host's line, so this
  // is the start of the empty line before " Syntax:".
  const size_t after_example = help.find("\r\n", help.find("\r\n", second) + 2) + 2;
  // Exit code 2 goes with a faulty command line, 1 with a file that could not be opened.
  const struct {
    UsageKind kind;
    const char* line;
    int exit_code;
  } kinds[] = {
      {UsageKind::BadHostDir, " Invalid host or directory", 2},
      {UsageKind::CannotOpen, " Unable to open input file", 1},
      {UsageKind::ParamCount, " Invalid number of parameters", 2},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(static_cast<int>(k.kind));
    const EarlyEnd e = Usage(k.kind);
    EXPECT_EQ(e.text, help.substr(0, second) + k.line + "\r\n" + help.substr(after_example));
    EXPECT_EQ(e.exit_code, k.exit_code);
  }
}

TEST(Usage, EveryLineEndsWithCrLf) {
  for (UsageKind kind :
       {UsageKind::Help, UsageKind::BadHostDir, UsageKind::CannotOpen, UsageKind::ParamCount}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::string text = Usage(kind).text;
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        // The test for i > 0 comes first, so that an LF at the very start fails here instead of
        // reading before the text.
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        ++lines;
      } else if (text[i] == '\r') {
        ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
      }
    }
    // The loop alone would pass a last line that has no ending at all.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // The help has 18 lines; the other kinds put one line in place of two, which leaves 17.
    EXPECT_EQ(lines, kind == UsageKind::Help ? 18u : 17u);
  }
}

// The base name starts after the last "/" or "\". It may have up to 8 characters before its first
// dot and up to 3 after it, and either part may be empty. So "a.b.c" passes with the extension
// "b.c". A drive's colon is no separator: "c:00index" counts as 9 characters and fails.
const struct {
  const char* name;
  bool passes;
} BaseNames[] = {
    {"00index.txt", true},
    {"/home/u/archive/00index.txt", true},
    {"./00index.txt", true},
    {"c:\\archive\\longdirectoryname\\00index.txt", true},
    {"\\00index.txt", true},
    {"long.directory.name/sub\\x.y", true},
    {"readme", true},
    {"abc", true},
    {"a.b.c", true},
    {"abc.", true},
    {"12345678", true},
    {"12345678.123", true},
    {".abc", true},
    {"archive/", true},  // empty base name: left to the opening to refuse
    {"archive\\", true},
    {"", true},
    {"verylongname.txt", false},
    {"index.html", false},
    {"c:00index.txt", false},
    {"indexfile", false},
    {"123456789.a", false},
    {"a.1234", false},
    {"a.b.cd", false},  // only the first dot counts: extension "b.cd"
    {"/short/dir/verylongname.txt", false},
    {"x.txt\\verylongname.txt", false},
};

TEST(CheckBaseName, NameTableAndMessage) {
  const std::string message =
      "Filenames must conform to the 8.3 naming convention.\r\n"
      "Long directory names are allowed.\r\n"
      "\r\n"
      "This limit will be lifted as soon as a 32-bit compiler\r\n"
      "for OS/2 is released.\r\n"
      "\r\n"
      "\r\n";
  for (const auto& c : BaseNames) {
    SCOPED_TRACE(c.name);
    // An empty result means the name passes; otherwise it holds the early end to report.
    const auto end = CheckBaseName(c.name);
    EXPECT_EQ(!end.has_value(), c.passes);
    // The text is compared whole for every refused name, so it may not vary with the name or with
    // which part was too long.
    if (end) {
      EXPECT_EQ(end->text, message);
      EXPECT_EQ(end->exit_code, 2);
    }
  }
}

}  // namespace
}  // namespace xov::shell
