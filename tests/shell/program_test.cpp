// The real program run as a process: what it prints and the exit code it
// ends with when it stops before the browser, and that such a run leaves
// FILES.GET as it was.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/command_line.h"
#include "support/temp_dir.h"

namespace xov::shell {
namespace {

using test_support::ReadWhole;
using test_support::TempDir;
using test_support::WriteWhole;

struct Outcome {
  std::string out;
  int exit_code = -1;
};

std::vector<char*> Argv(std::vector<std::string>& params) {
  static std::string program = XOV_BINARY;
  std::vector<char*> argv{program.data()};
  for (std::string& p : params) argv.push_back(p.data());
  argv.push_back(nullptr);
  return argv;
}

std::string Drain(int fd) {
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, n);
  return got;
}

int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Standard output is a pipe and standard input /dev/null: no terminal.
Outcome RunPiped(std::vector<std::string> params, const TempDir& cwd) {
  std::vector<char*> argv = Argv(params);
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    if (::chdir(cwd.Path().c_str()) == 0) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Outcome o;
  o.out = Drain(out[0]);
  ::close(out[0]);
  o.exit_code = Wait(pid);
  return o;
}

struct OnTerminal {
  pid_t pid = -1;
  int master = -1;
};

// Starts the program on a raw 80 x 25 pseudo-terminal, so that it gets as
// far as FILES.GET and the browser.
OnTerminal StartOnTerminal(std::vector<std::string> params, const TempDir& cwd) {
  std::vector<char*> argv = Argv(params);
  termios raw{};
  ::cfmakeraw(&raw);
  winsize size{25, 80, 0, 0};
  OnTerminal t;
  t.pid = ::forkpty(&t.master, nullptr, &raw, &size);
  if (t.pid == 0) {
    ::setenv("TERM", "xterm", 1);
    if (::chdir(cwd.Path().c_str()) == 0) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return t;
}

Outcome RunOnTerminal(std::vector<std::string> params, const TempDir& cwd) {
  const OnTerminal t = StartOnTerminal(std::move(params), cwd);
  if (t.pid < 0) return {};
  Outcome o;
  o.out = Drain(t.master);  // ends with EIO once the program has gone
  ::close(t.master);
  o.exit_code = Wait(t.pid);
  return o;
}

// Reads and drops the program's screen output until `path` holds `want`
// or the program has gone quiet for good.
bool AwaitFile(int master, const std::string& path, const std::string& want) {
  for (int tries = 0; tries < 400; ++tries) {
    if (ReadWhole(path) == want) return true;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char buf[4096];
      if (::read(master, buf, sizeof buf) <= 0) return ReadWhole(path) == want;
    }
  }
  return false;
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
      {{"-x"}, Usage(UsageKind::BadHostDir).text, 2},
      {{"missing.txt"}, Usage(UsageKind::CannotOpen).text, 1},
      {{}, Usage(UsageKind::CannotOpen).text, 1},     // no 00index.txt here
      {{"/"}, Usage(UsageKind::CannotOpen).text, 1},  // an empty base name: a directory
      {{"a.txt", "b.txt", "c.txt"}, Usage(UsageKind::ParamCount).text, 2},
      {{"verylongname.txt"}, base_name_message, 2},
      {{"c:00index.txt", "-h:/pub"}, base_name_message, 2},
  };
  for (const auto& c : cases) {
    for (const bool existing : {false, true}) {
      SCOPED_TRACE((c.params.empty() ? "(none)" : c.params[0]) + (existing ? " existing" : ""));
      TempDir cwd;
      if (existing) WriteWhole(cwd.File("FILES.GET"), selections);
      const Outcome o = RunPiped(c.params, cwd);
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
  } fixtures[] = {
      {"directory", [](const char* p) { return ::mkdir(p, 0777); }},
      {"FIFO", [](const char* p) { return ::mkfifo(p, 0666); }},
      {"device", [](const char* p) { return ::symlink("/dev/zero", p); }},
  };
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.what);
    TempDir cwd;
    WriteWhole(cwd.File("00index.txt"), "");
    const std::string sf = cwd.File("FILES.GET");
    ASSERT_EQ(f.make(sf.c_str()), 0);
    const Outcome o = RunOnTerminal({}, cwd);
    EXPECT_EQ(o.out, "Error: Could not open or create the file: FILES.GET\r\n");
    EXPECT_EQ(o.exit_code, 1);
  }
  // Nothing was put into the directory.
  TempDir cwd;
  WriteWhole(cwd.File("00index.txt"), "");
  ASSERT_EQ(::mkdir((cwd.File("FILES.GET")).c_str(), 0777), 0);
  RunOnTerminal({}, cwd);
  EXPECT_TRUE(std::filesystem::is_empty(cwd.File("FILES.GET")));
}

// Each pick is in the file as soon as it is made: a kill loses none.
TEST(Program, PicksSurviveSigkill) {
  TempDir cwd;
  WriteWhole(cwd.File("00index.txt"),
             "a.zip                10  first file\r\n"
             "b.zip                20  second file\r\n"
             "\r\n");
  const std::string sf = cwd.File("FILES.GET");
  const OnTerminal t = StartOnTerminal({"-ftp.example.org:/pub"}, cwd);
  ASSERT_GT(t.pid, 0);
  const std::string header = "ftp.example.org:\r\n";
  const std::string a = "/pub/a.zip" + std::string(29, ' ') + ";first file\r\n";
  const std::string b = "/pub/b.zip" + std::string(29, ' ') + ";second file\r\n";
  bool ok = AwaitFile(t.master, sf, header);
  EXPECT_TRUE(ok) << "no header";
  // Enter picks the file under the bar, and the bar moves on to the next.
  if (ok) ok = ::write(t.master, "\r", 1) == 1 && AwaitFile(t.master, sf, header + a);
  EXPECT_TRUE(ok) << "first pick";
  if (ok) ok = ::write(t.master, "\r", 1) == 1 && AwaitFile(t.master, sf, header + a + b);
  EXPECT_TRUE(ok) << "second pick";
  ::kill(t.pid, SIGKILL);
  EXPECT_EQ(Wait(t.pid), 1000 + SIGKILL);
  ::close(t.master);
  EXPECT_EQ(ReadWhole(sf), header + a + b);
}

}  // namespace
}  // namespace xov::shell
