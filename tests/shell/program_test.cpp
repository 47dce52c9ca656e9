// The real program run as a process: what it prints and the exit code it
// ends with when it stops before the browser, and that such a run leaves
// FILES.GET as it was.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "temp_dir.h"

namespace xov::shell {
namespace {

using testing::ReadWhole;
using testing::TempDir;
using testing::WriteWhole;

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

// On a raw pseudo-terminal, so that the program gets as far as FILES.GET.
Outcome RunOnTerminal(std::vector<std::string> params, const TempDir& cwd) {
  std::vector<char*> argv = Argv(params);
  termios raw{};
  ::cfmakeraw(&raw);
  winsize size{25, 80, 0, 0};
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, &raw, &size);
  if (pid < 0) return {};
  if (pid == 0) {
    if (::chdir(cwd.Path().c_str()) == 0) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Outcome o;
  o.out = Drain(master);  // ends with EIO once the program has gone
  ::close(master);
  o.exit_code = Wait(pid);
  return o;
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
      {{"-?"}, Usage(UsageHelp).text, 0},
      {{"/h"}, Usage(UsageHelp).text, 0},
      {{"-x"}, Usage(UsageBadHostDir).text, 2},
      {{"missing.txt"}, Usage(UsageCannotOpen).text, 1},
      {{}, Usage(UsageCannotOpen).text, 1},  // no 00index.txt here
      {{"a.txt", "b.txt", "c.txt"}, Usage(UsageParamCount).text, 2},
      {{"verylongname.txt"}, base_name_message, 2},
      {{"c:00index.txt", "-h:/pub"}, base_name_message, 2},
  };
  for (const auto& c : cases) {
    for (const bool existing : {false, true}) {
      SCOPED_TRACE((c.params.empty() ? "(none)" : c.params[0]) + (existing ? " existing" : ""));
      TempDir cwd;
      if (existing) WriteWhole(cwd / "FILES.GET", selections);
      const Outcome o = RunPiped(c.params, cwd);
      EXPECT_EQ(o.out, c.out);
      EXPECT_EQ(o.exit_code, c.exit_code);
      EXPECT_EQ(ReadWhole(cwd / "FILES.GET"),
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
    WriteWhole(cwd / "00index.txt", "");
    const std::string sf = cwd / "FILES.GET";
    ASSERT_EQ(f.make(sf.c_str()), 0);
    const Outcome o = RunOnTerminal({}, cwd);
    EXPECT_EQ(o.out, "Error: Could not open or create the file: FILES.GET\r\n");
    EXPECT_EQ(o.exit_code, 1);
  }
  // Nothing was put into the directory.
  TempDir cwd;
  WriteWhole(cwd / "00index.txt", "");
  ASSERT_EQ(::mkdir((cwd / "FILES.GET").c_str(), 0777), 0);
  RunOnTerminal({}, cwd);
  EXPECT_TRUE(std::filesystem::is_empty(cwd / "FILES.GET"));
}

}  // namespace
}  // namespace xov::shell
