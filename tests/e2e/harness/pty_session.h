// Runs a program in a pseudo-terminal and keeps what it draws in a terminal
// emulator (libvterm), so that tests can type keys exactly as a terminal
// sends them and look at the cells the user would see. Every wait is
// bounded.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xov::e2e {

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string term = "xterm-256color";
  int cols = 80;
  int rows = 25;
  std::string cwd;  // empty: the test's own
  // Extra environment, set after TERM and LC_ALL=C.UTF-8 (so they can be
  // overridden); an empty value removes the variable.
  std::vector<std::pair<std::string, std::string>> env;
  // The terminal starts raw (no line editing, no CR added before LF), so
  // that Output() holds exactly the bytes the program wrote.
  bool raw = false;
};

// One cell as the emulator holds it. Colours are PC colour numbers (0-15,
// as the console's constants); -1 is the terminal's default colour, -2 any
// other colour.
struct CellInfo {
  char32_t ch = U' ';
  char32_t mark = 0;  // the first combining mark on the character, if any
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
};

class PtySession {
 public:
  // Starts the program; throws std::runtime_error when it cannot.
  explicit PtySession(const PtyOptions& options);
  ~PtySession();  // kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Send(std::string_view bytes);
  // Writes to the terminal beside the program, as another process would,
  // scribbling over what it drew.
  void WriteToTerminal(std::string_view bytes);

  // Reads output until it has been quiet for quiet_ms; false when the output
  // never paused within timeout_ms.
  bool WaitSettled(int quiet_ms = 150, int timeout_ms = 5000);
  // Reads output until the text appears anywhere on the screen. A frame may
  // arrive in pieces: wait for what is drawn last (curses goes top to
  // bottom), or WaitSettled, before reading the rest of the screen.
  bool WaitForText(std::string_view text, int timeout_ms = 5000);
  // Reads output until the condition holds.
  bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000);

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  // Text of a row (1-based) as UTF-8, blanks kept to the full width.
  std::string RowText(int row) const;
  std::string ScreenText() const;         // all rows, each ended by '\n'
  CellInfo Cell(int col, int row) const;  // 1-based
  std::pair<int, int> CursorPos() const;  // 1-based column, row

  // A size change, as a terminal window's: the program gets SIGWINCH.
  void Resize(int cols, int rows);

  // Bytes the program wrote since the start or the last reset.
  size_t BytesReceived() const { return output_.size(); }
  const std::string& Output() const { return output_; }
  void ResetByteCount() { output_.clear(); }

  bool AltScreen() const { return alt_screen_; }
  int TitleChanges() const { return title_changes_; }
  int Bells() const { return bells_; }

  // The terminal's modes as the program left them (readable after its end).
  termios TerminalModes() const;
  bool EchoOn() const;
  bool CanonicalOn() const;
  // Puts the terminal in line mode with echo, as a shell does while the
  // program is stopped.
  void SetCookedModes();

  // Closes the terminal under the program, as when its window goes away.
  void CloseMaster();
  void Kill(int sig);
  pid_t Pid() const { return pid_; }
  // The exit code, or 128 + signal when a signal ended it; nullopt when it
  // still ran after timeout_ms.
  std::optional<int> WaitExit(int timeout_ms = 5000);
  // The signal that ended the program, 0 when it exited (after WaitExit).
  int EndSignal() const { return end_signal_; }

 private:
  struct Emulator;
  // Reads what is there within timeout_ms; false when nothing came.
  bool Pump(int timeout_ms);
  void Feed(const char* bytes, size_t n);

  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  int end_signal_ = 0;
  int cols_, rows_;
  std::unique_ptr<Emulator> emu_;
  std::string output_;
  bool alt_screen_ = false;
  int title_changes_ = 0;
  int bells_ = 0;
  termios last_modes_{};
};

// A terminal's colour number 0-15 (ANSI order) as a PC colour: red and blue
// change places.
int PcOfAnsi(int ansi);

// A terminal type as part of a test's name, which takes no '-'.
inline std::string TermTestName(std::string term) {
  for (char& c : term)
    if (c == '-') c = '_';
  return term;
}

// The path of a program built next to the tests (the build directory).
std::string BuiltProgram(const std::string& name);

}  // namespace xov::e2e
