// The real program run as a process: what it prints and the exit code it
// ends with when it stops before the browser, and that such a run leaves
// FILES.GET as it was.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/pty_session.h"
#include "harness/xov_launcher.h"
#include "shell/command_line.h"

namespace xov::e2e {
namespace {

using shell::CheckBaseName;
using shell::Usage;
using shell::UsageKind;

// Standard output is a pipe and standard input /dev/null: no terminal.
StdioOutcome RunPiped(std::vector<std::string> params, const TempDir& cwd) {
  StdioRun run;
  run.cwd = cwd.Path();
  run.args = std::move(params);
  return RunStdio(run);
}

// The program on a raw 80 x 25 pseudo-terminal, so that it gets as far as
// FILES.GET and the browser; Output() holds its bytes as written.
PtyOptions OnTerminal(std::vector<std::string> params, const TempDir& cwd) {
  XovRun run;
  run.cwd = cwd.Path();
  run.args = std::move(params);
  run.term = "xterm";
  run.raw = true;
  return XovOptions(run);
}

size_t Lines(const std::string& text) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++n;
  return n;
}

// Each early end runs twice: without FILES.GET (it is not created) and with
// one that a preparation would change (a Ctrl-Z to cut, a header to add).
TEST(Program, EarlyEndsPrintTheirTextAndCodeAndLeaveTheSelectionFile) {
  const std::string base_name_message = CheckBaseName("verylongname.txt")->text;
  const std::string selections = "old:\r\n/a;b\r\n\x1a";
  const struct {
    std::vector<std::string> params;
    std::string out;
    int exit_code;
  } cases[] = {
      {{"-?"}, Usage(UsageKind::Help).text, 0},
      {{"/h"}, Usage(UsageKind::Help).text, 0},
      {{"--help"}, Usage(UsageKind::Help).text, 0},
      {{"--version"}, "Xov v0.9\r\n", 0},
      {{"-x"}, Usage(UsageKind::BadHostDir).text, 2},
      {{"missing.txt"},
       Usage(UsageKind::CannotOpen).text + "xov: missing.txt: No such file or directory\r\n",
       1},
      // no 00index.txt here
      {{},
       Usage(UsageKind::CannotOpen).text + "xov: 00index.txt: No such file or directory\r\n",
       1},
      // an empty base name: a directory
      {{"/"}, Usage(UsageKind::CannotOpen).text + "xov: /: Is a directory\r\n", 1},
      {{"a.txt", "b.txt", "c.txt"}, Usage(UsageKind::ParamCount).text, 2},
      {{"verylongname.txt"}, base_name_message, 2},
      {{"c:00index.txt", "-h:/pub"}, base_name_message, 2},
  };
  for (const auto& c : cases) {
    for (const bool existing : {false, true}) {
      SCOPED_TRACE((c.params.empty() ? "(none)" : c.params[0]) + (existing ? " existing" : ""));
      TempDir cwd;
      if (existing) WriteWhole(cwd.File("FILES.GET"), selections);
      const StdioOutcome o = RunPiped(c.params, cwd);
      EXPECT_EQ(o.out, c.out);
      EXPECT_EQ(o.exit_code, c.exit_code);
      EXPECT_EQ(ReadWhole(cwd.File("FILES.GET")),
                existing ? std::optional<std::string>(selections) : std::nullopt);
    }
  }
  TempDir cwd;
  EXPECT_EQ(Lines(RunPiped({"-?"}, cwd).out), 18u);
}

TEST(Program, SelectionFileThatIsNoRegularFileEndsTheStart) {
  const struct {
    const char* what;
    int (*make)(const char* path);
    const char* reason;
  } fixtures[] = {
      {"directory", [](const char* p) { return ::mkdir(p, 0777); }, "Is a directory"},
      {"FIFO", [](const char* p) { return ::mkfifo(p, 0666); }, "not a regular file"},
      {"device", [](const char* p) { return ::symlink("/dev/zero", p); }, "not a regular file"},
  };
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.what);
    TempDir cwd;
    WriteWhole(cwd.File("00index.txt"), "");
    const std::string sf = cwd.File("FILES.GET");
    ASSERT_EQ(f.make(sf.c_str()), 0);
    PtySession s(OnTerminal({}, cwd));
    EXPECT_EQ(s.WaitExit(10000), 1);
    EXPECT_EQ(s.Output(), std::string("Error: Could not open or create the file: FILES.GET\r\n") +
                              "xov: FILES.GET: " + f.reason + "\r\n");
    // Nothing was put into a directory of that name.
    if (std::filesystem::is_directory(sf)) {
      EXPECT_TRUE(std::filesystem::is_empty(sf));
    }
  }
}

// Each pick is in the file as soon as it is made: a kill loses none.
TEST(Program, PicksSurviveSigkill) {
  TempDir cwd;
  WriteWhole(cwd.File("00index.txt"),
             IndexFile("a.zip", 10, "first file") + IndexFile("b.zip", 20, "second file") + "\r\n");
  const std::string sf = cwd.File("FILES.GET");
  PtySession s(OnTerminal({"-ftp.example.org:/pub"}, cwd));
  const std::string header = "ftp.example.org:\r\n";
  const std::string a = EntryLine("/pub/a.zip", "first file");
  const std::string b = EntryLine("/pub/b.zip", "second file");
  // Reads and drops the screen output until the file holds `want`.
  auto await_file = [&](const std::string& want) {
    return s.WaitUntil([&] { return ReadWhole(sf) == want; }, 20000);
  };
  bool ok = await_file(header);
  EXPECT_TRUE(ok) << "no header";
  // Enter picks the file under the bar, and the bar moves on to the next.
  if (ok) ok = (s.Send("\r"), await_file(header + a));
  EXPECT_TRUE(ok) << "first pick";
  if (ok) ok = (s.Send("\r"), await_file(header + a + b));
  EXPECT_TRUE(ok) << "second pick";
  s.Kill(SIGKILL);
  EXPECT_EQ(s.WaitExit(), 128 + SIGKILL);
  EXPECT_EQ(s.EndSignal(), SIGKILL);
  EXPECT_EQ(ReadWhole(sf), header + a + b);
}

}  // namespace
}  // namespace xov::e2e
