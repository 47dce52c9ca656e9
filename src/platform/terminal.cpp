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
#include "platform/background_erase.h"
#include "platform/key_decoder.h"
#include "platform/notice.h"
#include "platform/signals.h"
#include "platform/term_caps.h"
#include "platform/write_all.h"

namespace xov::platform {
namespace {

constexpr int kMinCols = console::MinCols, kMinRows = console::MinRows;

// Bracketed paste: the terminal marks pasted text, so that it is not read
// as keys. Terminals that do not know the mode ignore it.
constexpr std::string_view kPasteOn = "\x1b[?2004h", kPasteOff = "\x1b[?2004l";
// Mouse reporting, button presses in the SGR form (1006), which has no
// limit on the cell's number. Shift with the mouse still selects text in
// the terminal itself. A terminal that knows neither mode sends nothing.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h",
                           kMouseOff = "\x1b[?1006l\x1b[?1000l";
// A paste whose end mark does not come within this long after its last
// byte is ended here, so that a lost mark cannot hold the keys forever.
constexpr int kPasteIdleMs = 1000;

void WriteOut(std::string_view bytes) {
  WriteAll(STDOUT_FILENO, bytes);  // false: the terminal is gone, nothing to show there
}

// The input modes the program runs in, on and off together.
void InputModesOn() {
  WriteOut(kPasteOn);
  WriteOut(kMouseOn);
}
void InputModesOff() {
  WriteOut(kMouseOff);
  WriteOut(kPasteOff);
}

// The escape wait: the user's ESCDELAY in milliseconds, as curses reads it,
// else 100, long enough for an Alt key sent as Esc and a letter over a slow
// link to stay one key.
constexpr int kEscDelayMs = 100;
int EscDelayMs() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return kEscDelayMs;
  char* end = nullptr;
  long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 0) return kEscDelayMs;
  return ms > 10000 ? 10000 : static_cast<int>(ms);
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
    // What curses may have sent (the alternate screen, the keypad mode)
    // and the input modes, which may be on by then.
    InputModesOff();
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
    // The description's own field, not looked up by name: the lookup builds
    // a table on first use, and with no memory for it curses crashes.
    const char* cup = cursor_address;
    placeable = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup != '\0';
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
  // Under tmux, a description that says blanks may be erased in colour.
  // An unknown TERM falls back to the VT100, which nearly every terminal
  // understands, rather than ending the run.
  errno = 0;
  std::string description = DescriptionToLoad();
  if (!description.empty()) t->screen_ = newterm(description.c_str(), stdout, stdin);
  if (t->screen_ == nullptr) Starting::Check(errno);
  if (t->screen_ == nullptr) t->screen_ = newterm(nullptr, stdout, stdin);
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

  termios modes{};
  tcgetattr(STDOUT_FILENO, &modes);
  bool newline_returns = (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
  t->writer_ = std::make_unique<ScreenWriter>(CurrentTermCaps(t->utf8_, newline_returns));

  ArmCrashRestore(STDOUT_FILENO,
                  std::string(kMouseOff) + std::string(kPasteOff) + CapabilityText("sgr0") +
                      CapabilityText("rmkx") + CapabilityText("cnorm") + CapabilityText("rmcup"),
                  shell_mode);
  InputModesOn();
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
  HandOver();
  endwin();
  InputModesOff();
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

// The image as the terminal's cells: code page 437 glyphs or the cell's
// own character with its combining marks (ASCII stand-ins, one a cell,
// without UTF-8), in the terminal's colours; cells beyond the image in
// curses' own colour pair, as curses showed them.
std::vector<Cell> Terminal::Cells() const {
  const int rows = LINES, cols = COLS;
  const Cell outside{U' ', depth_ == ColourDepth::None ? Style{} : Style{COLOR_WHITE, COLOR_BLACK}};
  std::vector<Cell> cells(static_cast<size_t>(rows) * cols, outside);
  if (image_rows_ <= 0) return cells;
  const int width = static_cast<int>(text_.size() / static_cast<size_t>(image_rows_));
  const int image_cols = std::min(cols, width), image_rows = std::min(rows, image_rows_);
  for (int r = 0; r < image_rows; ++r) {
    const size_t first = static_cast<size_t>(r) * width;
    const uint8_t* in = image_.data() + 2 * first;
    const char32_t* text = text_.data() + first;
    Cell* out = cells.data() + static_cast<size_t>(r) * cols;
    for (int c = 0; c < image_cols; ++c) {
      uint8_t ch = in[2 * c];
      out[c].style = TerminalStyle(StyleOf(in[2 * c + 1], depth_));
      if (!utf8_) {
        out[c].ch = text[c] == console::WideTail ? U' ' : console::AsciiStandIn(ch);
      } else if (text[c] == console::WideTail) {
        out[c].ch = kWideTail;
      } else {
        out[c].ch = text[c] == console::ByteGlyph ? console::Cp437Glyph(ch) : text[c];
        auto m = marks_.find(static_cast<uint32_t>(first + c));
        if (m != marks_.end()) out[c].marks = m->second;
      }
    }
  }
  return cells;
}

// What a colour pair and attributes are in the terminal's colours.
Style Terminal::TerminalStyle(const CellStyle& style) const {
  Style s{-1, -1, style.bold, style.reverse};
  if (depth_ == ColourDepth::None) return s;
  // Pair 0 is curses' own: white on black.
  PairColours c =
      style.pair == 0 ? PairColours{COLOR_WHITE, COLOR_BLACK} : ColoursOfPair(style.pair, depth_);
  s.fg = c.fg;
  s.bg = c.bg;
  return s;
}

// Sends what changed since the last draw, and puts the cursor where the
// console wants it (kept on the screen).
void Terminal::Draw() {
  WriteOut(writer_->Update(Cells(), LINES, COLS, std::min(cursor_row_, LINES) - 1,
                           std::min(cursor_col_, COLS) - 1));
}

// Before curses or the shell write to the terminal: the cursor where curses
// last put it (the top left corner, or nowhere it knows) and the default
// attributes, as curses believes they are.
void Terminal::HandOver() {
  WriteOut(writer_->HandOver());
}

void Terminal::PlaceCursor(int col, int row) {
  cursor_col_ = col < 1 ? 1 : col;
  cursor_row_ = row < 1 ? 1 : row;
  if (!active_ || too_small_) return;
  Draw();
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

// The notice alone, in curses' own colours, the cursor at its start.
void Terminal::ShowNotice() {
  std::string text = TooSmallNotice(COLS, LINES);
  std::vector<Cell> cells(static_cast<size_t>(LINES) * COLS, Cell{U' ', TerminalStyle({})});
  for (size_t i = 0; i < text.size() && i < static_cast<size_t>(COLS); ++i)
    cells[i].ch = static_cast<unsigned char>(text[i]);
  WriteOut(writer_->Update(cells, LINES, COLS, 0, 0));
}

void Terminal::Repaint() {
  if (!active_) return;
  writer_->Forget();
  if (too_small_)
    ShowNotice();
  else
    Draw();
}

void Terminal::Resize() {
  if (!active_) return;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  too_small_ = COLS < kMinCols || LINES < kMinRows;
  if (too_small_) {
    writer_->Forget();
    ShowNotice();
    return;
  }
  // The terminal's own copy of the screen is not to be trusted after a
  // resize: draw everything again.
  writer_->Forget();
  Draw();
  resize_key_ = true;
}

void Terminal::Suspend() {
  if (!active_) return;
  HandOver();
  endwin();
  InputModesOff();
  StopSelf();
  TakeContinue();
  Resume();
}

// After a stop: whoever had the terminal meanwhile (a shell) may have put
// it back in line mode with echo, and may have changed its size.
void Terminal::Resume() {
  if (!active_) return;
  reset_prog_mode();
  refresh();  // curses takes the screen back (its modes, the alternate screen)
  HandOver();
  InputModesOn();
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
  return ForView(paste_ == Paste::None ? DecodeKey(pending_, wait_expired, utf8_)
                                       : DecodePasted(pending_, wait_expired, utf8_),
                 console::ViewEncoding());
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
      if (key && key->ch == 0 && key->scan == console::ClickScan) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
        *key = clicks_.Classify(*key, ms.count());
      }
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
