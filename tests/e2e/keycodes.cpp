// Test program: shows, for each keystroke, the codes the console's ReadKey
// gives (an extended key as "0,scan"), so that tests can check the key
// bytes of each terminal. 'q' ends it; 'k' waits 300 ms and then notes
// whether KeyPressed saw a keystroke; 'b' keeps it busy for 400 ms without
// looking at the keyboard, as a slow key of the browser does; with
// --abort-on-x, 'x' aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/terminal.h"

using namespace xov;

namespace {

void Draw(const std::string& log, int keys) {
  console::TextColor(console::LightGray);
  console::TextBackground(console::Black);
  console::ClrScr();
  console::WriteStr("keycodes rows=" + std::to_string(console::ScrRows()) +
                    " keys=" + std::to_string(keys) + " ");
  // The count again after the codes: curses sends rows top to bottom, so
  // once the mark is on the screen the codes before it are too.
  console::GoToXY(1, 2);
  console::WriteStr(log + "<" + std::to_string(keys) + ">");
  console::HideCursor();
  console::ShowScr();
}

}  // namespace

int main(int argc, char** argv) {
  bool abort_on_x = argc > 1 && std::strcmp(argv[1], "--abort-on-x") == 0;
  if (!platform::HaveTerminal()) {
    std::printf("keycodes: no terminal\n");
    return 1;
  }
  auto term = platform::Terminal::Start();
  console::AttachPlatform(*term);
  std::string log;
  int keys = 0;
  try {
    for (;;) {
      Draw(log, keys);
      uint8_t c = console::ReadKey();
      std::string code = std::to_string(c);
      if (c == 0) code += "," + std::to_string(console::ReadKey());
      if (c == 'q') break;
      if (c == 'x' && abort_on_x) std::abort();
      if (c == 'b') console::Delay(400);
      if (c == 'k') {
        console::Delay(300);
        code += console::KeyPressed() ? "(waiting)" : "(none)";
      }
      log += code + " ";
      ++keys;
    }
  } catch (const console::Interrupted& i) {
    console::DetachPlatform();
    term->Restore();
    return 128 + i.signal;
  }
  console::DetachPlatform();
  term->Restore();
  std::printf("keycodes done\r\n");
  return 0;
}
