// The console's platform on a real terminal, over ncursesw: shows the image
// as code page 437 glyphs in the terminal's colours, reads and decodes the
// terminal's key bytes, follows size changes and puts the terminal back on
// every way out.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/platform.h"
#include "platform/cell_style.h"
#include "platform/key_decoder.h"
#include "platform/screen_writer.h"

struct screen;  // curses' SCREEN, kept out of this header

namespace xov::platform {

// True when standard input and standard output are both terminals.
bool HaveTerminal();
// Why the program cannot run full-screen here, as one sentence: no
// terminal, or one that cannot move its cursor. Empty when it can. Throws
// std::bad_alloc when memory runs out while the description is read.
std::string TerminalProblem();

// Curses ends the process itself (exit status 1) when memory runs out
// while TerminalProblem or Terminal::Start has it read the terminal's
// description or set the screen up. `end` runs instead, after the terminal
// is put back; it must end the process.
void OnStartOutOfMemory(void (*end)());

class Terminal final : public console::Platform {
 public:
  // Installs the signal handlers, sets the locale and enters full-screen
  // mode on standard input and output. Throws std::runtime_error when no
  // terminal description fits.
  static std::unique_ptr<Terminal> Start();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Leaves full-screen mode: the user's screen and the terminal's modes come
  // back. Later calls do nothing.
  void Restore();

  void Show(const console::ImageView& image) override;
  void PlaceCursor(int col, int row) override;
  void Bell() override;
  // Also throws console::Interrupted when a terminating signal arrived or
  // the terminal went away; so do KeyWaiting, Sleep and CheckSignals.
  console::KeyStroke ReadKey() override;
  bool KeyWaiting() override;
  void Sleep(int ms) override;
  int Rows() override;
  int Cols() override;
  void CheckSignals() override;

 private:
  using Clock = std::chrono::steady_clock;
  Terminal() = default;

  void Service();
  void Resize();
  void Suspend();
  void Resume();
  void Repaint();
  std::vector<Cell> Cells() const;
  Style TerminalStyle(const CellStyle& style) const;
  void Draw();
  void HandOver();
  void ShowNotice();
  void WaitForInput(int timeout_ms);
  // Appends what one read gives; false when it gave nothing.
  bool ReadInput();
  // Reads key bytes that are already waiting, without waiting for any.
  bool ReadWaiting();
  // Milliseconds left of a wait that began with the last byte read.
  int MsLeftOf(int wait_ms) const;
  // The first event of the key bytes, inside a paste or out.
  Decoded Decode(bool wait_expired) const;
  // The first event of the key bytes, without taking it. A busy program
  // may come back to bytes it read long ago whose sequence goes on in bytes
  // not read yet: those are read before the escape wait may decide. So an
  // unfinished sequence is given up, and a lone ESC is Esc, only when
  // nothing more is waiting and the wait has passed since the last byte.
  Decoded NextEvent();
  // The keystroke an event gives the console now, if any.
  std::optional<console::KeyStroke> Delivered(const Decoded& d) const;
  // Takes the event's bytes and gives it its effect here: a paste begun or
  // ended, a bell, a repaint.
  void Consume(const Decoded& d);

  struct screen* screen_ = nullptr;
  bool active_ = false;
  bool utf8_ = false;
  ColourDepth depth_ = ColourDepth::None;
  int esc_delay_ms_ = 100;
  bool too_small_ = false;
  bool resize_key_ = false;  // a size change the console has not read yet
  std::string pending_;      // key bytes not decoded yet
  // Inside a bracketed paste: shown to the console, or swallowed whole
  // because it began while the terminal was too small.
  enum class Paste { None, Shown, Swallowed } paste_ = Paste::None;
  Clock::time_point last_byte_{};
  ClickCounter clicks_;
  // The last image shown, to draw it again.
  std::vector<uint8_t> image_;
  std::vector<char32_t> text_;
  console::CellMarks marks_;
  int image_rows_ = 0;
  std::unique_ptr<ScreenWriter> writer_;  // what the terminal shows, and the bytes to change it
  int cursor_col_ = 1, cursor_row_ = 1;
};

}  // namespace xov::platform
