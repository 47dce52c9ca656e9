// The program's launcher for tests: its start in a pseudo-terminal or on
// pipes, and the readers of what the browser draws.
#include "harness/xov_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "console/colours.h"

namespace xov::e2e {
namespace {

// Its presence in the last row is how StatusShown tells that the status line is drawn, and
// StatusRow expects it at the right end.
constexpr std::string_view kCredit = "Xov v0.9 by Drel";

std::string Trim(std::string s) {
  size_t a = s.find_first_not_of(' ');
  // A string of blanks has no first character to cut from and becomes empty.
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Text of columns first..last (1-based) of a row.
std::string Columns(const PtySession& s, int row, int first, int last) {
  std::string text = s.RowText(row);
  // RowText is UTF-8; the status fields are ASCII only up to the path,
  // which may hold glyphs, so count columns by characters.
  std::string out;
  int col = 1;
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    // The lead byte gives the length of the character: the bar U+2502 starts with 0xE2, so its
    // three bytes count as one column.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    if (col >= first && col <= last) out.append(text, i, len);
    i += len;
    ++col;
  }
  return out;
}

// The exit code of a wait status, 128 + signal for a signal.
int ExitCodeOf(int status) {
  // Without WUNTRACED waitpid reports only ended programs, so a status that is not an exit is a
  // signal: SIGINT, 2, gives 130.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string SampleIndex() {
  return std::string(XOV_SOURCE_DIR) + "/examples/00index.txt";
}

PtyOptions XovOptions(const XovRun& run) {
  PtyOptions options;
  std::vector<std::string> argv;
  if (run.shell_prefix.empty()) {
    argv.push_back(BuiltProgram("xov"));
  } else {
    // The program's path becomes $0 and its arguments $@, so they need no quoting in the script.
    // The exec replaces the shell, which makes the session's pid, signals and exit code those of
    // the program itself.
    argv = {"/bin/sh", "-c", run.shell_prefix + "; exec \"$0\" \"$@\"", BuiltProgram("xov")};
  }
  argv.insert(argv.end(), run.args.begin(), run.args.end());
  options.argv = std::move(argv);
  options.term = run.term;
  options.cols = run.cols;
  options.rows = run.rows;
  options.cwd = run.cwd;
  options.env = run.env;
  options.raw = run.raw;
  return options;
}

PtyOptions XovIn(const TempDir& dir, std::vector<std::string> args, int cols, int rows,
                 std::string term) {
  XovRun run;
  run.cwd = dir.Path();
  run.args = std::move(args);
  run.term = std::move(term);
  run.cols = cols;
  run.rows = rows;
  return XovOptions(run);
}

// Opens both a terminal and a pipe and connects the child to whichever the run asks for. The exit
// code is filled in only when the stream ended and the program was reaped in time; on a timeout or
// too much output it keeps its initial value.
StdioOutcome RunStdio(const StdioRun& run) {
  StdioOutcome outcome;
  int master = -1, slave = -1;
  termios raw{};
  // Raw, so that no CR is added before LF and the output is compared byte for byte.
  cfmakeraw(&raw);
  winsize size{25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, &raw, &size) != 0) {
    ADD_FAILURE() << "openpty failed";
    return outcome;
  }
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    close(master);
    close(slave);
    return outcome;
  }
  std::vector<std::string> params = {BuiltProgram("xov")};
  params.insert(params.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& p : params) argv.push_back(p.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(run.stdin_tty ? slave : null, 0);
    dup2(run.stdout_tty ? slave : out[1], 1);
    dup2(null, 2);
    setenv("TERM", run.term.c_str(), 1);
    if (chdir(run.cwd.c_str()) == 0) execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent has to drop its own copies of the slave and the pipe's write end; while it held
  // them, the stream would not end when the program does.
  close(slave);
  close(out[1]);
  const int from = run.stdout_tty ? master : out[0];
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(run.timeout_ms);
  auto left_ms = [&] {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                deadline - std::chrono::steady_clock::now())
                                .count());
  };
  // The stream ends (EOF on the pipe, EIO on the terminal) once the program
  // has gone.
  bool ended = false;
  // The size is checked before each read of up to 4096 bytes, so a limit of 10000 can yield at
  // most 14096.
  while (!ended && left_ms() > 0 && outcome.out.size() <= run.max_bytes) {
    pollfd p{from, POLLIN, 0};
    if (poll(&p, 1, std::min(left_ms(), 50)) <= 0) continue;
    char buf[4096];
    ssize_t n = read(from, buf, sizeof buf);
    if (n > 0)
      outcome.out.append(buf, static_cast<size_t>(n));
    else
      ended = true;
  }
  int status = 0;
  pid_t r = 0;
  // The stream can end slightly before the process does, so its status is polled until the
  // deadline. If the stream did not end, r stays 0 and the program is killed below.
  while (pid > 0 && ended && (r = waitpid(pid, &status, WNOHANG)) == 0 && left_ms() > 0)
    poll(nullptr, 0, 10);
  if (pid > 0 && r == pid) {
    outcome.exit_code = ExitCodeOf(status);
  } else if (pid > 0) {
    kill(pid, SIGKILL);
    // Reaps the killed program so that no zombie is left behind.
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  close(master);
  return outcome;
}

bool StatusShown(const PtySession& s) {
  return s.RowText(s.Rows()).find(kCredit) != std::string::npos;
}

std::string StatusPos(const PtySession& s) {
  if (!StatusShown(s)) return {};
  // The position field is 14 columns wide: " Pos: 2/8" is trimmed, loses its label and comes out
  // as "2/8". A field without the label is returned as it stands.
  std::string field = Trim(Columns(s, s.Rows(), 1, 14));
  if (field.rfind("Pos:", 0) == 0) field = Trim(field.substr(4));
  return field;
}

std::string StatusDir(const PtySession& s) {
  if (!StatusShown(s)) return {};
  // The directory field takes columns 16 to 61 and its label " Dir: " the first six, so the path
  // starts at 22.
  return Trim(Columns(s, s.Rows(), 22, 59));
}

bool WaitBrowsing(PtySession& s, int timeout_ms) {
  // The settling runs only if the status line appeared, so a failed wait does not cost a second
  // one.
  return s.WaitUntil([&] { return StatusShown(s) && !StatusPos(s).empty(); }, timeout_ms) &&
         s.WaitSettled();
}

bool WaitPos(PtySession& s, const std::string& pos, int timeout_ms) {
  // The position is not looked at again after settling; WaitForStatus does check again.
  return s.WaitUntil([&] { return StatusPos(s) == pos; }, timeout_ms) && s.WaitSettled();
}

bool WaitDir(PtySession& s, const std::string& dir, int timeout_ms) {
  return s.WaitUntil([&] { return StatusDir(s) == dir; }, timeout_ms) && s.WaitSettled();
}

// The widths add up to 80: 14 for the position, a bar, 46 for the directory, a bar, and 18 for the
// credit with its blanks. The resize calls pad short fields and cut long ones, so 40 bytes of a
// path remain.
std::string StatusRow(const std::string& pos, const std::string& dir) {
  std::string left = " Pos: " + pos;
  left.resize(14, ' ');
  std::string path = " Dir: " + dir;
  path.resize(46, ' ');
  return left + "\u2502" + path + "\u2502" + " " + std::string(kCredit) + " ";
}

bool WaitForStatus(PtySession& s, const std::string& pos, const std::string& dir, int timeout_ms) {
  const std::string want = StatusRow(pos, dir);
  bool shown = s.WaitUntil([&] { return s.RowText(s.Rows()) == want; }, timeout_ms);
  s.WaitSettled(100, 2000);
  // Checked again after settling, because the row may have matched only in passing. The whole row
  // is compared, so this works only on a screen 80 columns wide.
  return shown && s.RowText(s.Rows()) == want;
}

int BarRow(const PtySession& s) {
  // Leaves out the last row, which holds the status line. Column 1 stands for the whole row,
  // reverse video counts as the bar too, and 0 means no bar.
  for (int row = 1; row < s.Rows(); ++row) {
    CellInfo c = s.Cell(1, row);
    if (c.bg == console::HiBack || c.reverse) return row;
  }
  return 0;
}

void QuitNormally(PtySession& s) {
  s.Send("\x1b");
  // A timeout gives nullopt, which differs from 0 and fails here. WaitExit also reads the last
  // output, which ExpectRestored needs to see the screen and paste mode put back.
  EXPECT_EQ(s.WaitExit(5000), 0);
  ExpectRestored(s);
}

std::string Row(std::string text, size_t cols) {
  size_t cells = 0;
  // Counts every byte but UTF-8 continuation bytes, so U+221A adds one cell for its three bytes.
  // Text that is already wide enough is not cut.
  for (unsigned char c : text) cells += (c & 0xC0) != 0x80;
  if (cells < cols) text.append(cols - cells, ' ');
  return text;
}

std::string AlignedAfter(std::string text, long long number, size_t end_col) {
  std::string digits = std::to_string(number);
  // Right-aligns the number to end at end_col: "defrag.zip " with 76 and 23 is 11 + 2 characters,
  // so 10 blanks go between. If there is no room, the digits follow the text directly.
  if (text.size() + digits.size() < end_col)
    text.append(end_col - text.size() - digits.size(), ' ');
  return text + digits;
}

std::string FileRow(const std::string& name, long long kilobytes, const std::string& desc) {
  // The blank after the name keeps a long name apart from the size. The size ends at column 23 and
  // the description starts at 26.
  return Row80(AlignedAfter(name + " ", kilobytes, 23) + "  " + desc);
}

std::string DirRow(const std::string& name, int dirs, int files, const std::string& desc) {
  // The inner call ends the directory count at column 17, and the outer one ends the file count at
  // 23, in line with the sizes of FileRow.
  return Row80(AlignedAfter(AlignedAfter(name, dirs, 17), files, 23) + "  " + desc);
}

std::vector<std::string> Rows(const PtySession& s, int first, int last) {
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) rows.push_back(s.RowText(r));
  return rows;
}

void ExpectColours(const PtySession& s, int row, int first, int last, int fg, int bg) {
  for (int col = first; col <= last; ++col) {
    // Cell throws outside the screen, so last must not exceed the width.
    CellInfo c = s.Cell(col, row);
    EXPECT_EQ(c.fg, fg) << "fg at column " << col << ", row " << row;
    EXPECT_EQ(c.bg, bg) << "bg at column " << col << ", row " << row;
  }
}

// For rows where the foreground varies or does not matter; only the background is compared.
void ExpectBackground(const PtySession& s, int row, int first, int last, int bg) {
  for (int col = first; col <= last; ++col)
    EXPECT_EQ(s.Cell(col, row).bg, bg) << "bg at column " << col << ", row " << row;
}

}  // namespace xov::e2e
