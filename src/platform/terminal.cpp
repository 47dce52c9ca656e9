// The terminal platform: curses draws, the key bytes are read here.
#include "platform/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text_cells.h"
#include "platform/key_decoder.h"
#include "platform/notice.h"
#include "platform/signals.h"

namespace xov::platform {
namespace {

constexpr int kMinCols = console::MinCols, kMinRows = console::MinRows;

// Bracketed paste: the terminal marks pasted text, so that it is not read
// as keys. Terminals that do not know the mode ignore it.
constexpr std::string_view kPasteOn = "\x1b[?2004h", kPasteOff = "\x1b[?2004l";
// A paste whose end mark does not come within this long after its last
// byte is ended here, so that a lost mark cannot hold the keys forever.
constexpr int kPasteIdleMs = 1000;

void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return;  // the terminal is gone: nothing to restore there
    }
  }
}

// The escape wait: the user's ESCDELAY in milliseconds, else 25.
int EscDelayMs() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return 25;
  char* end = nullptr;
  long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 0) return 25;
  return ms > 10000 ? 10000 : static_cast<int>(ms);
}

// A terminfo string without its padding marks ($<5>), which only tputs
// understands; empty when the terminal has no such capability. Taken from
// the description's fields, not looked up by name: the lookup builds a
// table on first use, and with no memory for it curses crashes.
std::string Capability(const char* value) {
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// While curses starts: where its own end of the process (for want of
// memory) is turned into the program's, and the mode to put back then.
void (*start_out_of_memory)() = nullptr;
std::atomic<bool> starting{false};
termios start_mode{};
bool start_mode_known = false;

void EndOfStart() {
  if (!starting || start_out_of_memory == nullptr) return;
  starting = false;
  if (start_mode_known) {
    // What curses may have sent: the alternate screen, the keypad mode.
    WriteOut("\x1b[?1049l\x1b[?1l\x1b>\x1b[?25h");
    tcsetattr(STDIN_FILENO, TCSANOW, &start_mode);
  }
  start_out_of_memory();
}

// Marks a stretch of curses' start; a refused memory request that curses
// reports through errno becomes std::bad_alloc.
class Starting {
 public:
  explicit Starting(const termios* mode) {
    static const bool registered = std::atexit(EndOfStart) == 0;
    (void)registered;
    start_mode_known = mode != nullptr;
    if (mode != nullptr) start_mode = *mode;
    starting = true;
  }
  ~Starting() { starting = false; }
  Starting(const Starting&) = delete;
  Starting& operator=(const Starting&) = delete;
  // Curses leaves ENOMEM behind when a request failed, even where it goes
  // on as if it had not (a description read in part).
  static void Check(int err) {
    if (err == ENOMEM) throw std::bad_alloc();
  }
};

}  // namespace

void OnStartOutOfMemory(void (*end)()) {
  start_out_of_memory = end;
}

bool HaveTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

std::string TerminalProblem() {
  if (!HaveTerminal()) return "Xov needs a terminal: standard input and output must be one.";
  // A description that is not found, or too vague to use, leaves the VT100
  // to Start; one that is found must be able to place the cursor. ncurses
  // refuses a hard-copy terminal's description outright (err 1).
  int err = 0;
  bool placeable = true;
  Starting starting(nullptr);
  errno = 0;
  const int set_up = setupterm(nullptr, STDOUT_FILENO, &err);
  if (errno == ENOMEM && set_up == OK) del_curterm(cur_term);
  Starting::Check(errno);
  if (set_up == OK) {
    placeable = !Capability(cursor_address).empty();
    del_curterm(cur_term);
  } else {
    placeable = err != 1;
  }
  if (placeable) return {};
  const char* term = std::getenv("TERM");
  std::string name = term == nullptr ? "" : std::string(term).substr(0, 20);
  return "Xov needs a terminal that can move its cursor; TERM=" + name + " cannot.";
}

std::unique_ptr<Terminal> Terminal::Start() {
  InstallSignalHandlers();
  std::setlocale(LC_ALL, "");
  termios shell_mode{};
  tcgetattr(STDIN_FILENO, &shell_mode);

  std::unique_ptr<Terminal> t(new Terminal());
  t->utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  t->esc_delay_ms_ = EscDelayMs();
  // The size comes from the terminal alone: LINES and COLUMNS in the
  // environment are often stale copies exported by a shell or a script.
  // (Without the second call curses would take the terminal description's
  // fixed size instead.)
  use_env(FALSE);
  use_tioctl(TRUE);
  Starting starting(&shell_mode);
  // An unknown TERM falls back to the VT100, which nearly every terminal
  // understands, rather than ending the run.
  errno = 0;
  t->screen_ = newterm(nullptr, stdout, stdin);
  if (t->screen_ == nullptr) Starting::Check(errno);
  if (t->screen_ == nullptr) t->screen_ = newterm("vt100", stdout, stdin);
  if (t->screen_ == nullptr) Starting::Check(errno);
  if (t->screen_ == nullptr) throw std::runtime_error("no usable terminal description");
  set_term(t->screen_);
  t->active_ = true;

  cbreak();  // not raw: Ctrl-C, Ctrl-Z and Ctrl-\ keep their signals
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  idlok(stdscr, TRUE);  // a scrolled list goes out as a scroll, not a redraw
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  typeahead(-1);  // a waiting key must not cut a screen update short

  if (has_colors() && start_color() == OK) {
    t->depth_ = DepthFor(COLORS, COLOR_PAIRS);
    for (int pair = 1; pair <= PairCount(t->depth_); ++pair) {
      PairColours c = ColoursOfPair(pair, t->depth_);
      init_pair(static_cast<short>(pair), static_cast<short>(c.fg), static_cast<short>(c.bg));
    }
  }

  ArmCrashRestore(STDOUT_FILENO,
                  std::string(kPasteOff) + Capability(exit_attribute_mode) +
                      Capability(keypad_local) + Capability(cursor_normal) +
                      Capability(exit_ca_mode),
                  shell_mode);
  WriteOut(kPasteOn);
  TakeResize();  // curses has just read the size
  t->too_small_ = COLS < kMinCols || LINES < kMinRows;
  if (t->too_small_) t->ShowNotice();
  return t;
}

Terminal::~Terminal() {
  Restore();
}

void Terminal::Restore() {
  if (!active_) return;
  active_ = false;
  DisarmCrashRestore();
  endwin();
  WriteOut(kPasteOff);
  delscreen(screen_);
  screen_ = nullptr;
}

void Terminal::Show(const console::ImageView& image) {
  image_.assign(image.bytes.begin(), image.bytes.end());
  text_.assign(image.text.begin(), image.text.end());
  marks_ = image.marks;
  image_rows_ = image.rows;
  if (!active_ || too_small_) return;
  Draw();
}

namespace {

// True when the marks of cells first..end are the same in both.
bool SameMarks(const console::CellMarks& a, const console::CellMarks& b, uint32_t first,
               uint32_t end) {
  if (a.empty() && b.empty()) return true;
  auto ia = a.lower_bound(first), ib = b.lower_bound(first);
  for (;; ++ia, ++ib) {
    const bool ea = ia == a.end() || ia->first >= end, eb = ib == b.end() || ib->first >= end;
    if (ea || eb) return ea && eb;
    if (*ia != *ib) return false;
  }
}

}  // namespace

// Copies the rows that changed since the last draw into curses and
// refreshes once; curses then sends only the cells that differ. A wide
// character goes to curses as one element that covers two cells.
void Terminal::Draw() {
  if (image_rows_ <= 0) return;
  const int width = static_cast<int>(text_.size() / static_cast<size_t>(image_rows_));
  const size_t row_bytes = 2 * static_cast<size_t>(width);
  int rows = image_rows_ < LINES ? image_rows_ : LINES;
  int cols = COLS < width ? COLS : width;
  if (drawn_.size() != image_.size()) {
    drawn_.assign(image_.size(), 0);
    drawn_text_.assign(text_.size(), console::ByteGlyph);
    drawn_marks_.clear();
    repaint_all_ = true;
  }
  std::vector<cchar_t> line(static_cast<size_t>(width));
  for (int r = 0; r < rows; ++r) {
    const size_t first = static_cast<size_t>(r) * width;
    const uint8_t* cells = image_.data() + static_cast<size_t>(r) * row_bytes;
    const char32_t* text = text_.data() + first;
    uint8_t* was = drawn_.data() + static_cast<size_t>(r) * row_bytes;
    char32_t* was_text = drawn_text_.data() + first;
    const uint32_t lo = static_cast<uint32_t>(first), hi = static_cast<uint32_t>(first + width);
    if (!repaint_all_ && std::memcmp(cells, was, row_bytes) == 0 &&
        std::memcmp(text, was_text, width * sizeof(char32_t)) == 0 &&
        SameMarks(marks_, drawn_marks_, lo, hi))
      continue;
    std::memcpy(was, cells, row_bytes);
    std::memcpy(was_text, text, width * sizeof(char32_t));
    int n = 0;
    for (int c = 0; c < cols; ++c) {
      uint8_t ch = cells[2 * c];
      CellStyle style = StyleOf(cells[2 * c + 1], depth_);
      wchar_t glyphs[CCHARW_MAX + 1] = {};
      if (!utf8_) {
        glyphs[0] = text[c] == console::WideTail ? L' ' : console::AsciiStandIn(ch);
      } else if (text[c] == console::WideTail) {
        continue;  // covered by the wide character before it
      } else {
        glyphs[0] =
            static_cast<wchar_t>(text[c] == console::ByteGlyph ? console::Cp437Glyph(ch) : text[c]);
        auto m = marks_.find(lo + static_cast<uint32_t>(c));
        if (m != marks_.end())
          for (size_t k = 0; k < m->second.size() && k + 1 < CCHARW_MAX; ++k)
            glyphs[k + 1] = static_cast<wchar_t>(m->second[k]);
      }
      attr_t attrs = (style.bold ? A_BOLD : 0) | (style.reverse ? A_REVERSE : 0);
      setcchar(&line[static_cast<size_t>(n++)], glyphs, attrs, static_cast<short>(style.pair),
               nullptr);
    }
    mvadd_wchnstr(r, 0, line.data(), n);
  }
  drawn_marks_ = marks_;
  repaint_all_ = false;
  MoveCursor();
  refresh();
}

// The hardware cursor where the console put it, kept on the screen.
void Terminal::MoveCursor() {
  move(std::min(cursor_row_, LINES) - 1, std::min(cursor_col_, COLS) - 1);
}

void Terminal::PlaceCursor(int col, int row) {
  cursor_col_ = col < 1 ? 1 : col;
  cursor_row_ = row < 1 ? 1 : row;
  if (!active_ || too_small_) return;
  MoveCursor();
  refresh();
}

void Terminal::Bell() {
  if (active_) beep();
}

int Terminal::Rows() {
  // Too small a terminal shows only the notice; the image keeps the
  // reference layout meanwhile.
  return too_small_ || !active_ ? console::RefRows : LINES;
}

int Terminal::Cols() {
  return too_small_ || !active_ ? console::RefCols : COLS;
}

void Terminal::ShowNotice() {
  std::string text = TooSmallNotice(COLS, LINES);
  attrset(A_NORMAL);
  erase();
  mvaddnstr(0, 0, text.c_str(), static_cast<int>(text.size()));
  move(0, 0);
  clearok(curscr, TRUE);
  refresh();
}

void Terminal::Repaint() {
  if (!active_) return;
  if (too_small_) {
    ShowNotice();
    return;
  }
  clearok(curscr, TRUE);
  refresh();
}

void Terminal::Resize() {
  if (!active_) return;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  too_small_ = COLS < kMinCols || LINES < kMinRows;
  if (too_small_) {
    ShowNotice();
    return;
  }
  // The terminal's own copy of the screen is not to be trusted after a
  // resize: draw everything again.
  erase();
  repaint_all_ = true;
  clearok(curscr, TRUE);
  Draw();
  resize_key_ = true;
}

void Terminal::Suspend() {
  if (!active_) return;
  endwin();
  WriteOut(kPasteOff);
  StopSelf();
  TakeContinue();
  Resume();
}

// After a stop: whoever had the terminal meanwhile (a shell) may have put
// it back in line mode with echo, and may have changed its size.
void Terminal::Resume() {
  if (!active_) return;
  reset_prog_mode();
  WriteOut(kPasteOn);
  int rows = LINES, cols = COLS;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && (ws.ws_row != rows || ws.ws_col != cols))
    Resize();
  else
    Repaint();
}

// Gives the signals that arrived their effect: a terminating one ends the
// run through an exception, the others act here.
void Terminal::Service() {
  if (int sig = PendingTermination()) throw console::Interrupted{sig};
  if (TakeSuspend()) Suspend();
  if (TakeContinue()) Resume();
  if (TakeResize()) Resize();
}

void Terminal::CheckSignals() {
  Service();
}

bool Terminal::ReadInput() {
  char buf[4096];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    pending_.append(buf, static_cast<size_t>(n));
    last_byte_ = Clock::now();
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  // End of input or an error: the terminal is gone. End as a hang-up does.
  throw console::Interrupted{SIGHUP};
}

bool Terminal::ReadWaiting() {
  pollfd fd = {STDIN_FILENO, POLLIN, 0};
  return poll(&fd, 1, 0) > 0 && ReadInput();
}

// Waits up to timeout_ms (-1: no limit) for key bytes or a signal, and reads
// what came.
void Terminal::WaitForInput(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
  if (n <= 0) return;
  if (fds[1].revents != 0) DrainSignalWake();
  if (fds[0].revents != 0) ReadInput();
}

Decoded Terminal::Decode(bool wait_expired) const {
  return paste_ == Paste::None ? DecodeKey(pending_, wait_expired, utf8_)
                               : DecodePasted(pending_, wait_expired, utf8_);
}

int Terminal::MsLeftOf(int wait_ms) const {
  auto left = std::chrono::milliseconds(wait_ms) - (Clock::now() - last_byte_);
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

Decoded Terminal::NextEvent() {
  for (;;) {
    Decoded d = Decode(false);
    if (d.event != KeyEvent::NeedMore) return d;
    if (ReadWaiting()) continue;
    if (pending_.empty()) {
      if (paste_ != Paste::None && MsLeftOf(kPasteIdleMs) == 0)
        return {KeyEvent::Key, 0, {0, console::PasteEndScan}};
      return d;
    }
    if (MsLeftOf(esc_delay_ms_) > 0) return d;
    return Decode(true);
  }
}

std::optional<console::KeyStroke> Terminal::Delivered(const Decoded& d) const {
  if (d.event != KeyEvent::Key || paste_ == Paste::Swallowed) return std::nullopt;
  // A paste that was shown goes on to its end, whatever the size meanwhile.
  if (paste_ == Paste::Shown) return d.key;
  // Below the minimum size only Esc counts, as the quit pseudo-key: under
  // the notice the user cannot see which window is open.
  if (too_small_) {
    if (d.key.ch != console::Esc) return std::nullopt;
    return console::KeyStroke{0, console::QuitScan};
  }
  return d.key;
}

void Terminal::Consume(const Decoded& d) {
  if (d.event == KeyEvent::Key && d.key.ch == 0) {
    if (d.key.scan == console::PasteBeginScan && paste_ == Paste::None)
      paste_ = Delivered(d) ? Paste::Shown : Paste::Swallowed;
    else if (d.key.scan == console::PasteEndScan)
      paste_ = Paste::None;
  }
  pending_.erase(0, d.used);
  if (d.event == KeyEvent::DropBell) Bell();
  if (d.event == KeyEvent::Repaint) Repaint();
}

console::KeyStroke Terminal::ReadKey() {
  for (;;) {
    Service();
    if (resize_key_) {
      resize_key_ = false;
      return {0, console::ResizeScan};
    }
    Decoded d = NextEvent();
    if (d.event != KeyEvent::NeedMore) {
      std::optional<console::KeyStroke> key = Delivered(d);
      Consume(d);
      if (key) return *key;
      continue;
    }
    // Wait for more, no longer than until the escape wait or the paste's
    // idle limit runs out.
    int timeout = -1;
    if (!pending_.empty())
      timeout = MsLeftOf(esc_delay_ms_);
    else if (paste_ != Paste::None)
      timeout = MsLeftOf(kPasteIdleMs);
    WaitForInput(timeout);
  }
}

bool Terminal::KeyWaiting() {
  Service();
  if (resize_key_) return true;
  // Events that give no key are dealt with now; a key stays for ReadKey.
  for (;;) {
    Decoded d = NextEvent();
    if (d.event == KeyEvent::NeedMore) return false;
    if (Delivered(d)) return true;
    Consume(d);
  }
}

void Terminal::Sleep(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    Service();
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    pollfd fd = {SignalWakeFd(), POLLIN, 0};
    if (fd.fd < 0) {
      poll(nullptr, 0, static_cast<int>(left));
      return;
    }
    if (poll(&fd, 1, static_cast<int>(left)) > 0) DrainSignalWake();
  }
}

}  // namespace xov::platform
