// ReadKey, KeyPressed and Delay over the platform's keystrokes.
#include "console/keyboard.h"

#include "console/screen.h"

namespace xov::console {

uint8_t ExtKeyChar = 0;

uint8_t ReadKey() {
  if (ExtKeyChar != 0) {
    uint8_t code = ExtKeyChar;
    ExtKeyChar = 0;
    return code;
  }
  KeyStroke k = CurrentPlatform().ReadKey();
  if (k.ch == 0 || k.ch == 224) {
    // A new size takes effect before anyone sees the key, so the caller's
    // redraw already works on an image of the right height.
    if (k.scan == ResizeScan) ResizeImage(CurrentPlatform().Rows());
    ExtKeyChar = k.scan;
    return 0;
  }
  return k.ch;
}

bool KeyPressed() {
  return CurrentPlatform().KeyWaiting();
}

void Delay(uint16_t ms) {
  CurrentPlatform().Sleep(ms);
}

}  // namespace xov::console
