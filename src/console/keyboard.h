// Keyboard and timing: one key per ReadKeyStroke call (an ordinary key's
// code, or an extended key's scan code), and the older two-call form
// ReadKey, where an extended key comes as 0 followed by its scan code.
#pragma once

#include <cstdint>

#include "console/platform.h"
#include "console/state.h"

namespace xov::console {

// Codes of ordinary keys.
inline constexpr uint8_t BackS = 8, Enter = 13, Esc = 27;
// Scan codes of extended keys.
inline constexpr uint8_t AltE = 18, AltA = 30, AltS = 31, AltF = 33, AltG = 34, AltH = 35, F1 = 59,
                         Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, EndK = 79, Down = 80,
                         PgDn = 81, Del = 83;
inline constexpr uint8_t AltO = 24, AltP = 25, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F9 = 67,
                         F10 = 68, Ins = 82;

// Waits for the next key. Either marker of an extended key (0 or 224) comes
// as ch 0 with its scan code; an ordinary key comes with scan 0. A size
// change has taken effect on the image when {0, ResizeScan} is returned.
KeyStroke ReadKeyStroke();
// The same keys one code per call: an extended key as 0, then its scan code.
uint8_t ReadKey();
bool KeyPressed();
void Delay(uint16_t ms);

}  // namespace xov::console
