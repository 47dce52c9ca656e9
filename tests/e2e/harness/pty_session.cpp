// The pseudo-terminal session: forkpty, a libvterm screen fed with the
// program's output, and bounded waits.
#include "harness/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "console/cp437.h"

namespace xov::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The bound on reading what is left once the program has ended.
constexpr int kDrainMs = 3000;
// 16 MiB, measured from the size output_ had when draining began. It is checked between pumps, so
// the last pump may go past it.
constexpr size_t kDrainBytes = 16 << 20;
// The most one read of what is there takes.
constexpr size_t kPumpBytes = 1 << 20;

int MsSince(Clock::time_point t) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

}  // namespace

int PcOfAnsi(int ansi) {
  // Swapping bits 0 and 2 exchanges red and blue, and bit 3, the bright half, is added back
  // unchanged: 9 gives kSwap[1] + 8 = 12.
  static constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwap[ansi & 7] + (ansi & 8);
}

// Holds the libvterm handles, plus the way back to the session for its callbacks. They run inside
// vterm_input_write, so flags and counters are up to date when Pump returns.
struct PtySession::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  PtySession* owner = nullptr;

  ~Emulator() {
    // Still null if the constructor threw before vterm_new. The screen belongs to vt and goes with
    // it.
    if (vt != nullptr) vterm_free(vt);
  }

  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user)->owner;
    if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = value->boolean != 0;
    if (prop == VTERM_PROP_TITLE || prop == VTERM_PROP_ICONNAME) ++self->title_changes_;
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<Emulator*>(user)->owner->bells_;
    return 1;
  }
  // Answers to the program's queries (cursor position, device attributes).
  static void OnOutput(const char* bytes, size_t len, void* user) {
    auto* self = static_cast<Emulator*>(user)->owner;
    // Replies enter the program's input just as typed keys do; once CloseMaster has run there is
    // nowhere to send them.
    if (self->master_ >= 0) {
      ssize_t n = write(self->master_, bytes, len);
      (void)n;
    }
  }

  int Colour(const VTermColor& c, bool is_default) const {
    // Must come first: a default colour also carries a concrete value, which the tests below would
    // take for a chosen one.
    if (is_default) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx < 16 ? PcOfAnsi(c.indexed.idx) : -2;
    VTermState* state = vterm_obtain_state(vt);
    // A direct RGB colour equal to one of the first 16 palette entries counts as that entry, the
    // lowest index winning; any other is -2.
    for (int i = 0; i < 16; ++i) {
      VTermColor p;
      vterm_state_get_palette_color(state, i, &p);
      vterm_state_convert_color_to_rgb(state, &p);
      if (p.rgb.red == c.rgb.red && p.rgb.green == c.rgb.green && p.rgb.blue == c.rgb.blue)
        return PcOfAnsi(i);
    }
    return -2;
  }
};

PtySession::PtySession(const PtyOptions& options)
    : cols_(options.cols), rows_(options.rows), emu_(std::make_unique<Emulator>()) {
  if (options.argv.empty()) throw std::runtime_error("no program to start");
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols_);
  ws.ws_row = static_cast<unsigned short>(rows_);
  termios raw{};
  cfmakeraw(&raw);
  pid_ = forkpty(&master_, nullptr, options.raw ? &raw : nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // The child leaves with _exit so that it runs none of the test process's exit handlers and
    // does not flush its copied stdio buffers. A failed chdir shows up in WaitExit as 126, a
    // failed execv as 127.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    // curses would take these over the terminal's real size.
    unsetenv("COLUMNS");
    unsetenv("LINES");
    setenv("TERM", options.term.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const auto& [name, value] : options.env) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    // execv wants a null-terminated array of mutable pointers. They point into options, which
    // stays alive in the child until the exec, and args[0] is used as a path with no PATH search.
    std::vector<char*> args;
    for (const auto& a : options.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // Non-blocking, so that Pump's read loop stops when the terminal is drained, and Send can turn
  // to reading when the program's input is full.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  tcgetattr(master_, &last_modes_);

  emu_->owner = this;
  emu_->vt = vterm_new(rows_, cols_);
  vterm_set_utf8(emu_->vt, 1);
  vterm_output_set_callback(emu_->vt, &Emulator::OnOutput, emu_.get());
  emu_->screen = vterm_obtain_screen(emu_->vt);
  // Static because libvterm keeps the pointer, not a copy. The slots are positional: the fourth is
  // the property change, the fifth the bell.
  static const VTermScreenCallbacks callbacks = {
      nullptr,           nullptr, nullptr, &Emulator::OnTermProp,
      &Emulator::OnBell, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(emu_->screen, &callbacks, emu_.get());
  // Without this libvterm ignores a switch to the alternate screen, and alt_screen_ would stay
  // false.
  vterm_screen_enable_altscreen(emu_->screen, 1);
  vterm_screen_reset(emu_->screen, 1);
}

PtySession::~PtySession() {
  // A set exit_code_ means WaitExit has reaped the child, so its pid may already belong to another
  // process.
  if (pid_ > 0 && !exit_code_) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtySession::Feed(const char* bytes, size_t n) {
  output_.append(bytes, n);
  vterm_input_write(emu_->vt, bytes, n);
}

bool PtySession::Pump(int timeout_ms) {
  if (master_ < 0) return false;
  pollfd fd = {master_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0 || (fd.revents & POLLIN) == 0) {
    // A hang-up with nothing to read: the program closed the terminal.
    if ((fd.revents & (POLLHUP | POLLERR)) != 0 && timeout_ms > 0) poll(nullptr, 0, timeout_ms);
    return false;
  }
  bool got = false;
  char buf[65536];
  // A program that writes without pause still hands control back to the
  // caller's clock now and then.
  for (size_t taken = 0; taken < kPumpBytes;) {
    ssize_t n = read(master_, buf, sizeof buf);
    // Covers a drained terminal (EAGAIN) as well as one whose other side is closed.
    if (n <= 0) break;
    Feed(buf, static_cast<size_t>(n));
    taken += static_cast<size_t>(n);
    got = true;
  }
  if (got) {
    vterm_screen_flush_damage(emu_->screen);
  } else if (timeout_ms > 0) {
    poll(nullptr, 0, timeout_ms);  // readable only as closed: do not spin
  }
  return got;
}

void PtySession::Send(std::string_view bytes) {
  auto start = Clock::now();
  // After 5 seconds, or on a hard write error, the rest of the bytes is dropped without a report.
  while (!bytes.empty() && master_ >= 0 && MsSince(start) < 5000) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    } else {
      Pump(10);  // the program may be waiting for us to read
    }
  }
}

void PtySession::WriteToTerminal(std::string_view bytes) {
  if (master_ < 0) return;
  // Bytes written to the slave side come out of the master like the program's own, so they reach
  // the screen and count in output_. O_NOCTTY keeps the terminal from becoming the test's
  // controlling one.
  int slave = open(ptsname(master_), O_WRONLY | O_NOCTTY);
  if (slave < 0) throw std::runtime_error("cannot open the terminal");
  ssize_t n = write(slave, bytes.data(), bytes.size());
  (void)n;
  close(slave);
}

bool PtySession::WaitSettled(int quiet_ms, int timeout_ms) {
  auto start = Clock::now();
  auto last = start;
  for (;;) {
    // Silence counts from the call, so a program that has not written yet settles after quiet_ms.
    // With 150 and 5000, output last seen at 4900 ms leaves only 100 ms to wait, and the result is
    // false.
    int quiet = MsSince(last);
    if (quiet >= quiet_ms) return true;
    int left = timeout_ms - MsSince(start);
    if (left <= 0) return false;
    if (Pump(std::min(quiet_ms - quiet, left))) last = Clock::now();
  }
}

bool PtySession::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  auto start = Clock::now();
  for (;;) {
    // Tested before the deadline, so the last pump's output still counts. Pumps last at most 20 ms
    // because the condition may depend on something other than output, such as a file.
    if (done()) return true;
    int left = timeout_ms - MsSince(start);
    if (left <= 0) return false;
    Pump(std::min(left, 20));
  }
}

bool PtySession::WaitForText(std::string_view text, int timeout_ms) {
  return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, timeout_ms);
}

std::string PtySession::RowText(int row) const {
  std::string out;
  for (int col = 1; col <= cols_; ++col) console::AppendUtf8(out, Cell(col, row).ch);
  return out;
}

std::string PtySession::ScreenText() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) out += RowText(row) + "\n";
  return out;
}

CellInfo PtySession::Cell(int col, int row) const {
  VTermScreenCell cell;
  if (col < 1 || col > cols_ || row < 1 || row > rows_ ||
      vterm_screen_get_cell(emu_->screen, VTermPos{row - 1, col - 1}, &cell) == 0)
    throw std::out_of_range("cell outside the screen");
  CellInfo info;
  // A zero first character is a cell nothing was written to, shown as a blank; only a non-zero one
  // can have a combining mark after it.
  info.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  if (cell.chars[0] != 0) info.mark = static_cast<char32_t>(cell.chars[1]);
  info.fg = emu_->Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  info.bg = emu_->Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  info.bold = cell.attrs.bold != 0;
  info.reverse = cell.attrs.reverse != 0;
  return info;
}

std::pair<int, int> PtySession::CursorPos() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(emu_->vt), &pos);
  return {pos.col + 1, pos.row + 1};
}

void PtySession::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  // The emulator changes size before the program is told, so the redraw is parsed at the new size.
  vterm_set_size(emu_->vt, rows, cols);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);
}

termios PtySession::TerminalModes() const {
  termios modes = last_modes_;
  if (master_ >= 0) tcgetattr(master_, &modes);
  return modes;
}

bool PtySession::EchoOn() const {
  return (TerminalModes().c_lflag & ECHO) != 0;
}

bool PtySession::CanonicalOn() const {
  return (TerminalModes().c_lflag & ICANON) != 0;
}

void PtySession::SetCookedModes() {
  termios modes = TerminalModes();
  modes.c_lflag |= ECHO | ICANON;
  if (master_ >= 0) tcsetattr(master_, TCSANOW, &modes);
}

void PtySession::CloseMaster() {
  if (master_ < 0) return;
  // Saved before closing, since TerminalModes falls back on this copy once master_ is -1.
  tcgetattr(master_, &last_modes_);
  close(master_);
  master_ = -1;
}

void PtySession::Kill(int sig) {
  if (pid_ > 0 && !exit_code_) kill(pid_, sig);
}

std::optional<int> PtySession::WaitExit(int timeout_ms) {
  auto start = Clock::now();
  // Keeps pumping while it waits, because a program blocked on a full terminal would never end.
  // SIGTERM, 15, gives 143. A timeout leaves the program running, and a later call can wait again.
  while (!exit_code_) {
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) {
        end_signal_ = WTERMSIG(status);
        exit_code_ = 128 + end_signal_;
      }
      break;
    }
    if (r < 0) break;
    if (MsSince(start) >= timeout_ms) return std::nullopt;
    // With the master closed Pump returns at once, so this sleep keeps the loop from spinning.
    if (!Pump(10) && master_ < 0) poll(nullptr, 0, 10);
  }
  // What it wrote before its end, within a bound: a process it left behind
  // could hold the terminal open and keep writing.
  const auto drain_start = Clock::now();
  const size_t before = output_.size();
  // Stops at the first 20 ms without output, or at either bound.
  while (MsSince(drain_start) < kDrainMs && output_.size() - before < kDrainBytes && Pump(20)) {
  }
  return exit_code_;
}

std::string BuiltProgram(const std::string& name) {
  return std::string(XOV_BUILD_DIR) + "/" + name;
}

}  // namespace xov::e2e
