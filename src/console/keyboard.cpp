// ReadKeyStroke, ReadKey, KeyPressed and Delay over the platform's keystrokes.
#include "console/keyboard.h"

#include "console/screen.h"

namespace xov::console {

KeyStroke ReadKeyStroke() {
  KeyStroke k = CurrentPlatform().ReadKey();
  if (!k.Extended() || k.text != 0) return {k.Extended() ? uint8_t{0} : k.ch, 0, k.text};
  // A new size takes effect before anyone sees the key, so the caller's
  // redraw already works on an image of the right size.
  if (k.scan == ResizeScan) ResizeImage(CurrentPlatform().Rows(), CurrentPlatform().Cols());
  KeyStroke ext = KeyStroke::Ext(k.scan);
  if (IsMouse(ext)) ext.col = k.col, ext.row = k.row;
  return ext;
}

uint8_t ReadKey() {
  if (ExtKeyChar != 0) {
    uint8_t code = ExtKeyChar;
    ExtKeyChar = 0;
    return code;
  }
  KeyStroke k = ReadKeyStroke();
  ExtKeyChar = k.scan;
  return k.ch;
}

bool KeyPressed() {
  return CurrentPlatform().KeyWaiting();
}

void Delay(uint16_t ms) {
  CurrentPlatform().Sleep(ms);
}

}  // namespace xov::console
